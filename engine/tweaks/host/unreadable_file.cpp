#include "engine/tweaks/host/unreadable_file.hpp"

#include <chrono>
#include <cstdio>

#include "engine/common/diagnostics.hpp"
#include "engine/common/utf8.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/common/whole_file.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/save_hook.hpp"

namespace tarvex::engine {
namespace {

constexpr int k_name_attempts = 1000;

std::string utc_stamp() {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{now - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02u-%02u%02u%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<unsigned>(time.hours().count()), static_cast<unsigned>(time.minutes().count()),
                static_cast<unsigned>(time.seconds().count()));
  return text;
}

std::string file_name_text(const std::filesystem::path& path) { return sanitize_utf8(path_to_utf8(path.filename())); }

// The move itself; its errors do not name the file yet.
Result<std::filesystem::path> move_aside(const std::filesystem::path& path) {
  // A folder or a device in the file's place is nothing this program wrote.
  std::error_code kind;
  if (!std::filesystem::is_regular_file(path, kind)) return Error{"not a regular file"};
  const std::string base = sanitize_utf8(path_to_utf8(path.stem())) + "-unreadable-" + utc_stamp();
  const std::string extension = sanitize_utf8(path_to_utf8(path.extension()));
  for (int attempt = 1; attempt < k_name_attempts; ++attempt) {
    std::string name = base;
    if (attempt > 1) {
      name += '-';
      name += std::to_string(attempt);
    }
    name += extension;
    const std::filesystem::path target = path.parent_path() / path_from_utf8(name);
    std::error_code code;
    if (std::filesystem::exists(target, code) || code) continue;
    // Moved aside, the file is gone from its name as a removal takes it.
    if (Status refused = save_hook_verdict(path); !refused) return Error{refused.error()};
    std::filesystem::rename(path, target, code);
    if (code) return Error{code.message() + " (os error " + std::to_string(code.value()) + ")"};
    return target;
  }
  return Error{"no free name"};
}

}  // namespace

std::optional<Result<std::string>> read_state_file_bytes(const std::filesystem::path& path) {
  std::error_code code;
  if (std::filesystem::status(path, code).type() == std::filesystem::file_type::not_found) return std::nullopt;
  Result<std::string> bytes = read_file_head(path, k_max_state_file_bytes);
  if (!bytes) return Result<std::string>(Error{file_name_text(path) + " could not be read: " + bytes.error()});
  return bytes;
}

bool past_state_file_cap(const std::filesystem::path& path, std::string_view bytes) {
  if (bytes.size() <= k_max_state_file_bytes) return false;
  diagnostic_line("state file: " + file_name_text(path) + " is " + file_past_cap_text(k_max_state_file_bytes) +
                  " and reads as unreadable");
  return true;
}

Status write_unless_unreadable(const std::filesystem::path& path, std::string_view bytes) {
  const std::optional<Result<std::string>> held = read_state_file_bytes(path);
  if (held && !*held) return Error{held->error()};
  return write_atomic(path, bytes);
}

Result<std::filesystem::path> set_aside_unreadable_file(const std::filesystem::path& path) {
  Result<std::filesystem::path> moved = move_aside(path);
  if (!moved) {
    diagnostic_line("state file: " + file_name_text(path) + " is unreadable and could not be set aside: " +
                    moved.error());
    return Error{file_name_text(path) + " could not be set aside: " + moved.error()};
  }
  diagnostic_line("state file: " + file_name_text(path) + " is unreadable and was set aside as " +
                  file_name_text(*moved));
  return moved;
}

Status replace_state_file(const std::filesystem::path& path, StateFileFound& found, std::string_view bytes) {
  if (found.state == StateFileState::ReadFailed) return Error{found.error};
  if (found.state == StateFileState::Unreadable) {
    const Result<std::filesystem::path> moved = set_aside_unreadable_file(path);
    if (!moved) return Error{moved.error()};
    found.state = StateFileState::Missing;
  }
  Status written = write_atomic(path, bytes);
  if (written) found.state = StateFileState::Valid;
  return written;
}

}  // namespace tarvex::engine
