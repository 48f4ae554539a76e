/*
 * Assembles the application context from the compiled-in configuration and an asset table.
 * create_context runs build_context on a thread with a large stack and takes the outcome back
 * through a shared optional. A failure, returned or thrown, becomes an error there, and the
 * calling thread then ends the process.
 */
#include "apps/desktop/shell/context.hpp"

#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>

#include "apps/desktop/shell/process_exit.hpp"
#include "engine/common/sized_thread.hpp"

namespace tarvex::shell {

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  unsigned* parts[] = {&version.major, &version.minor, &version.patch};
  std::string_view rest = text;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? rest.find('.') : rest.size();
    if (end == std::string_view::npos) break;
    const std::string_view digits = rest.substr(0, end);
    const bool leading_zero = digits.size() > 1 && digits.front() == '0';
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), *parts[i]);
    // from_chars accepts leading zeros and stops at the first non-digit without an error, so "01"
    // and "1a" need their own tests. A number too large for unsigned is reported through ec.
    if (digits.empty() || leading_zero || ec != std::errc() || ptr != digits.data() + digits.size()) break;
    if (i == 2) return version;
    rest.remove_prefix(end + 1);
  }
  return Error{"invalid semantic version: " + std::string(text)};
}

Result<Context> build_context(AssetTable assets) {
  Context context;
  Result<SemanticVersion> version = parse_semantic_version(context.config.version);
  if (!version) return Error{version.error()};
  if (find_asset(assets, "/" + context.config.window.page) == nullptr) {
    return Error{"the asset table has no entry document /" + context.config.window.page};
  }
  context.version = *version;
  context.assets = assets;
  context.acl = allowed_shell_commands();
  context.default_window_icon = Icon{context.config.icon_resource};
  return context;
}

Context create_context(AssetTable assets) {
  std::optional<Result<Context>> built;
  const bool started = run_on_sized_thread(k_context_thread_stack, [&] {
    try {
      built.emplace(build_context(assets));
    } catch (const std::exception& error) {
      built.emplace(Error{error.what()});
    } catch (...) {
      built.emplace(Error{"unknown failure"});
    }
  });
  if (!started) fatal_error("unable to create thread with 8MiB stack");
  // Reading the result here relies on the work being finished when run_on_sized_thread returns.
  if (!built || !built->ok()) {
    std::fprintf(stderr, "the application context failed during its creation: %s\n",
                 built ? built->error().c_str() : "no result");
    end_process(k_context_failure_exit_code);
  }
  return std::move(*built).value();
}

}  // namespace tarvex::shell
