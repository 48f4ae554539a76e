#include "engine/games/game_roots.hpp"

#include <algorithm>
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
    if (value && value->is_sz() && !value->as_sz().empty()) return value->as_sz();
  }
  return std::nullopt;
}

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

void add_unique_path(std::vector<std::string>& paths, std::string_view path) {
  if (path.empty()) return;
  if (std::any_of(paths.begin(), paths.end(), [&](const std::string& known) { return same_game_path(known, path); })) {
    return;
  }
  paths.emplace_back(path);
}

GameRoots game_roots(Host& host) {
  GameRoots roots;
  if (const auto steam = steam_from_registry(host); steam && usable_folder(*steam)) {
    add_unique_path(roots.steam, *steam);
  }
  std::vector<std::string> program_files;
  for (const char* variable : k_program_files_variables) {
    if (const auto folder = env_folder(variable)) program_files.push_back(*folder);
  }
  for (const std::string& folder : program_files) add_unique_path(roots.steam, join_game_path(folder, "Steam"));
  add_unique_path(roots.steam, "C:\\Steam");
  if (const auto data = env_folder("ProgramData")) {
    add_unique_path(roots.epic, joined(*data, {"Epic", "EpicGamesLauncher", "Data", "Manifests"}));
  }
  for (const std::string& folder : program_files) add_unique_path(roots.folders, folder);
  add_unique_path(roots.folders, "C:\\Games");
  if (const auto drive = env_folder("SystemDrive")) add_unique_path(roots.folders, join_game_path(*drive, "\\Games"));
  if (const auto profile = env_folder("USERPROFILE")) add_unique_path(roots.folders, join_game_path(*profile, "Games"));
  return roots;
}

}  // namespace tarvex::engine
