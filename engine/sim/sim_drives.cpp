/*
 * Resolves a drive-absolute path in two passes below the folder that holds the simulated drives.
 * The text is first cut into components without touching the disk, so dots and repeated separators
 * are settled before any lookup. The path is then probed as written, and if that misses, a walk
 * goes folder by folder and lists entries to match names by ASCII case. Parts that do not exist
 * are appended as written, so the path of a file yet to be created still gets an answer.
 */
#include "engine/sim/sim_drives.hpp"

#include <string>
#include <system_error>
#include <vector>

#include "engine/common/environment.hpp"
#include "engine/common/utf8.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/games/game_path.hpp"
#include "engine/tweaks/host/data_folder.hpp"

namespace tarvex::engine {
namespace {

namespace fs = std::filesystem;

// Looks at the entry itself without following links, so a dangling symbolic link counts as
// existing; an error while probing counts as missing.
bool entry_exists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// `folder / name`, or the entry of `folder` that equals `name` ignoring ASCII
// case when that spelling is missing; nothing when neither exists.
std::optional<fs::path> find_entry(const fs::path& folder, std::string_view name) {
  fs::path exact = folder / path_from_utf8(name);
  if (entry_exists(exact)) return exact;
  std::error_code error;
  // A folder that cannot be listed sets `error` and ends the loop, which gives nothing instead of
  // throwing.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (iequals_ascii(path_to_utf8(it->path().filename()), name)) return it->path();
  }
  return std::nullopt;
}

}  // namespace

fs::path sim_drives_folder() {
  if (const auto named = environment_variable("TARVEX_SIM_DRIVES"); named && !named->empty()) {
    return path_from_utf8(*named);
  }
  return data_file("sim-drives");
}

std::optional<fs::path> sim_drive_path(const fs::path& drives, std::string_view windows_path) {
  const bool drive_absolute = windows_path.size() >= 3 && windows_path[1] == ':' &&
                              is_path_separator(windows_path[2]) &&
                              ((windows_path[0] >= 'A' && windows_path[0] <= 'Z') ||
                               (windows_path[0] >= 'a' && windows_path[0] <= 'z'));
  if (!drive_absolute) return std::nullopt;

  std::vector<std::string_view> components;
  std::size_t i = 3;
  while (i < windows_path.size()) {
    while (i < windows_path.size() && is_path_separator(windows_path[i])) ++i;
    const std::size_t start = i;
    while (i < windows_path.size() && !is_path_separator(windows_path[i])) ++i;
    const std::string_view component = windows_path.substr(start, i - start);
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    components.push_back(component);
  }

  // Clearing bit 0x20 upper-cases an ASCII letter: 'c' is 0x63 and becomes 0x43, 'C'.
  const std::string letter(1, static_cast<char>(windows_path[0] & ~0x20));
  // The spelling as written is the common case and costs one probe.
  fs::path exact = drives / letter;
  for (const std::string_view component : components) exact /= path_from_utf8(component);
  if (entry_exists(exact)) return exact;

  fs::path native = find_entry(drives, letter).value_or(drives / letter);
  bool resolving = entry_exists(native);
  for (const std::string_view component : components) {
    if (resolving) {
      if (const auto found = find_entry(native, component)) {
        native = *found;
        continue;
      }
      // Nothing can exist below a missing component, so the rest is appended without further
      // folder listings.
      resolving = false;
    }
    native /= path_from_utf8(component);
  }
  return native;
}

}  // namespace tarvex::engine
