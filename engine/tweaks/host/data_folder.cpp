/*
 * Works out where state files live, names their temporary files and removes them. A process-wide
 * hook can refuse a change before the disk is touched, and its reason is worded like a system
 * error, after the file's name.
 */
#include "engine/tweaks/host/data_folder.hpp"

#include <chrono>
#include <mutex>
#include <system_error>
#include <utility>

#include "engine/common/environment.hpp"
#include "engine/common/process_id.hpp"
#include "engine/common/utf8.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/tweaks/host/save_hook.hpp"

namespace tarvex::engine {
namespace {

std::mutex g_save_hook_lock;  // guards g_save_hook; a leaf
std::function<Status(const std::filesystem::path&)> g_save_hook;

}  // namespace

std::filesystem::path data_root() {
  const auto appdata = environment_variable("APPDATA");
  if (!appdata) return ".";
  return path_from_utf8(*appdata);
}

std::filesystem::path data_file(std::string_view file_name) {
  return data_root() / "Tarvex" / path_from_utf8(file_name);
}

std::filesystem::path atomic_temp_path(const std::filesystem::path& target) {
  std::string name = target.has_filename() ? sanitize_utf8(path_to_utf8(target.filename())) : "file";
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  // A clock set before 1970 gives a negative count, which the cast would turn into a huge number;
  // it becomes 0.
  const unsigned long long stamp = nanos > 0 ? static_cast<unsigned long long>(nanos) : 0;
  const std::string temp = "." + name + "." + std::to_string(current_process_id()) + "." + std::to_string(stamp) + ".tmp";
  // Staying in the target's folder keeps the later rename on one volume. A path ending in a
  // separator has no file name, so the temporary file goes inside it, named after "file".
  return (target.has_filename() ? target.parent_path() : target) / path_from_utf8(temp);
}

void set_save_hook(std::function<Status(const std::filesystem::path&)> hook) {
  const std::lock_guard guard(g_save_hook_lock);
  g_save_hook = std::move(hook);
}

Status save_hook_verdict(const std::filesystem::path& path) {
  std::function<Status(const std::filesystem::path&)> hook;
  {
    // Copies the hook under the lock and calls it after release, so a hook may itself call
    // set_save_hook without deadlock.
    const std::lock_guard guard(g_save_hook_lock);
    hook = g_save_hook;
  }
  // Without a hook every path is allowed.
  return hook ? hook(path) : Status{};
}

Error unsaved_file_error(const std::filesystem::path& path, std::string_view what, std::string_view reason) {
  return Error{sanitize_utf8(path_to_utf8(path.filename())) + " could not be " + std::string(what) + ": " +
               std::string(reason)};
}

Status remove_state_file(const std::filesystem::path& path) {
  if (Status refused = save_hook_verdict(path); !refused) return unsaved_file_error(path, "removed", refused.error());
  std::error_code code;
  // Removing a missing file sets no error code, so it counts as success.
  std::filesystem::remove(path, code);
  if (code) return unsaved_file_error(path, "removed", code.message() + " (os error " + std::to_string(code.value()) + ")");
  return {};
}

}  // namespace tarvex::engine
