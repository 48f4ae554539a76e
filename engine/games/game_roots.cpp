/*
 * Gathers the folders where a scan should look for Steam, Epic manifests and loose games, from the
 * registry, the environment and a few fixed paths. It does not check that a folder exists; the
 * results are candidates. Each list goes through UniquePaths, which keeps the order of adding and
 * drops repeats, so the order of the add calls is the order of the result.
 */
#include "engine/games/game_roots.hpp"

#include <array>
#include <optional>

#include "engine/common/environment.hpp"
#include "engine/games/game_path.hpp"

namespace tarvex::engine {
namespace {

struct RegPlace {
  Hive hive;
  std::string_view key;
  std::string_view value;
};

// Where the Steam client records its folder, the first usable one winning.
constexpr std::array<RegPlace, 6> k_steam_registry = {{
    {Hive::Hkcu, "Software\\Valve\\Steam", "SteamPath"},
    {Hive::Hkcu, "Software\\Valve\\Steam", "InstallPath"},
    {Hive::Hklm, "Software\\WOW6432Node\\Valve\\Steam", "SteamPath"},
    {Hive::Hklm, "Software\\WOW6432Node\\Valve\\Steam", "InstallPath"},
    {Hive::Hklm, "Software\\Valve\\Steam", "SteamPath"},
    {Hive::Hklm, "Software\\Valve\\Steam", "InstallPath"},
}};

constexpr std::array<const char*, 3> k_program_files_variables = {"ProgramFiles", "ProgramW6432",
                                                                  "ProgramFiles(x86)"};

// A local folder; an empty value names no folder, and a scan that runs every
// few minutes must never wait on a network share.
bool usable_folder(std::string_view path) { return !path.empty() && !is_network_or_device_path(path); }

std::optional<std::string> steam_from_registry(Host& host) {
  for (const RegPlace& place : k_steam_registry) {
    const std::optional<RegValue> value = host.reg_read(place.hive, place.key, place.value);
    // A missing value, another registry type and an empty text are all passed over, and the search
    // goes on with the next place.
    if (value && value->is_sz() && !value->as_sz().empty()) return value->as_sz();
  }
  return std::nullopt;
}

// Unset, empty and network values all come back as nothing, so callers have a single case to skip.
std::optional<std::string> env_folder(const char* name) {
  std::optional<std::string> value = environment_variable(name);
  if (!value || !usable_folder(*value)) return std::nullopt;
  return value;
}

std::string joined(std::string path, std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) path = join_game_path(path, part);
  return path;
}

}  // namespace

void UniquePaths::add(std::string_view path) {
  // The key ignores separator style and the drive letter's case, so a second spelling of a folder
  // is dropped and the first one is kept as written.
  if (path.empty() || !keys_.insert(game_path_key(path)).second) return;
  paths_.emplace_back(path);
}

GameRoots game_roots(Host& host) {
  UniquePaths steam;
  // Added first, so the recorded folder comes before the guessed ones.
  if (const auto folder = steam_from_registry(host); folder && usable_folder(*folder)) steam.add(*folder);
  std::vector<std::string> program_files;
  // Two of these variables can hold the same folder; the repeats stay in this list and are dropped
  // when added below.
  for (const char* variable : k_program_files_variables) {
    if (const auto folder = env_folder(variable)) program_files.push_back(*folder);
  }
  for (const std::string& folder : program_files) steam.add(join_game_path(folder, "Steam"));
  steam.add("C:\\Steam");
  UniquePaths epic;
  if (const auto data = env_folder("ProgramData")) {
    epic.add(joined(*data, {"Epic", "EpicGamesLauncher", "Data", "Manifests"}));
  }
  UniquePaths folders;
  for (const std::string& folder : program_files) folders.add(folder);
  folders.add("C:\\Games");
  // With "C:" this gives "C:\Games", already added above and so dropped; another system drive adds
  // a folder of its own.
  if (const auto drive = env_folder("SystemDrive")) folders.add(join_game_path(*drive, "\\Games"));
  if (const auto profile = env_folder("USERPROFILE")) folders.add(join_game_path(*profile, "Games"));
  return GameRoots{std::move(steam).take(), std::move(epic).take(), std::move(folders).take()};
}

}  // namespace tarvex::engine
