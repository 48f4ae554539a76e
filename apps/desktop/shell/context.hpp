#pragma once

#include <functional>
#include <span>
#include <string>

#include "apps/desktop/shell/acl.hpp"
#include "apps/desktop/shell/app_config.hpp"
#include "apps/desktop/shell/assets.hpp"
#include "engine/common/result.hpp"

namespace tarvex::shell {

// The icon shown for the application: the program file's icon resource.
struct Icon {
  int resource = 0;
  bool operator==(const Icon&) const = default;
};

// Everything the shell needs to build the application: the configuration,
// the parsed version, the embedded assets and the permission table. Built
// once before the event loop and read-only afterwards.
struct Context {
  AppConfig config;
  SemanticVersion version;
  AssetTable assets;
  std::span<const AclRow> acl;
  Icon default_window_icon;
};

// Fills the context from the compiled-in configuration and the given table.
Result<Context> build_context(AssetTable assets);

// "1.2.3" → {1, 2, 3}; nothing else parses.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

inline constexpr std::size_t k_context_thread_stack = 8u * 1024u * 1024u;
inline constexpr int k_context_failure_exit_code = 101;

// build_context on a thread with an 8 MiB stack, as the program starts.
// A thread that cannot be created is fatal ("unable to create thread with
// 8MiB stack"); a context that cannot be built writes one line to the
// standard error stream and ends the process with exit code 101.
Context create_context(AssetTable assets);

}  // namespace tarvex::shell
