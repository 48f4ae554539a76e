#include "engine/tweaks/host/state_file_table.hpp"

#include <mutex>
#include <utility>

#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/state_file_folder.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"

namespace tarvex::engine {
namespace {

std::mutex g_path_hook_lock;  // guards g_path_hook and g_folder; a leaf
std::function<void(StateFile)> g_path_hook;
std::optional<std::filesystem::path> g_folder;

constexpr bool rows_follow_the_enum() {
  for (std::size_t i = 0; i < k_state_file_count; ++i) {
    if (static_cast<std::size_t>(k_state_files[i].file) != i) return false;
  }
  return true;
}
static_assert(rows_follow_the_enum(), "a file's row is found by its enum value");

}  // namespace

std::string_view state_file_name(StateFile file) { return k_state_files[static_cast<std::size_t>(file)].name; }

std::filesystem::path state_file_path(StateFile file) {
  std::function<void(StateFile)> hook;
  std::optional<std::filesystem::path> folder;
  {
    const std::lock_guard guard(g_path_hook_lock);
    hook = g_path_hook;
    folder = g_folder;
  }
  if (hook) hook(file);
  if (folder) return *folder / state_file_name(file);
  return data_file(state_file_name(file));
}

Status state_files_readable(std::span<const StateFile> files) {
  for (const StateFile file : files) {
    const std::optional<Result<std::string>> bytes = read_state_file_bytes(state_file_path(file));
    if (bytes && !*bytes) return Error{bytes->error()};
  }
  return {};
}

void set_state_file_folder(std::optional<std::filesystem::path> folder) {
  const std::lock_guard guard(g_path_hook_lock);
  g_folder = std::move(folder);
}

void set_state_file_path_hook(std::function<void(StateFile)> hook) {
  const std::lock_guard guard(g_path_hook_lock);
  g_path_hook = std::move(hook);
}

}  // namespace tarvex::engine
