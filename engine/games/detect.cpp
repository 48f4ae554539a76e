/*
 * Turns launcher files and a table of known executables into one list of installed games.
 * scan_games runs three scans in turn: Steam app manifests library by library, Epic manifests,
 * then known paths below the folder roots. Paths taken from launcher files pass local_path before
 * they are kept or probed, and a manifest that cannot be read or parsed drops only its own entry.
 * File access goes through the caller's GameFs.
 */
#include "engine/games/detect.hpp"

#include <unordered_set>

#include "engine/common/unicode_lower.hpp"
#include "engine/games/game_order.hpp"
#include "engine/games/game_path.hpp"
#include "engine/games/known_games.hpp"
#include "engine/games/vdf.hpp"
#include "engine/json/strict_json.hpp"

namespace tarvex::engine {
namespace {

// Epic manifests are small flat objects in a folder every local user can
// write: one manifest read nests and builds at most this much, so a hostile
// file costs little to refuse.
constexpr json::ParseLimits k_epic_manifest_limits{.max_depth = 32, .max_values = 4096};

bool local_path(std::string_view path) { return !is_network_or_device_path(path); }

// The entry's file name, lower-cased as Windows compares names.
std::string lower_file_name(std::string_view entry) {
  // An entry without a last component gives an empty name, which fails the prefix and suffix tests
  // of the scans and so is skipped.
  const auto name = last_component(entry);
  return name ? unicode_lower(*name) : std::string();
}

std::optional<DetectedGame> steam_manifest_game(GameFs& fs, std::string_view library, std::string_view text) {
  const std::vector<std::string> tokens = vdf_tokens(text);
  const std::vector<std::string> app_ids = vdf_values(tokens, "appid");
  // Only the first appid counts. Without one there is no id to build, so the manifest is dropped.
  if (app_ids.empty() || app_ids.front().empty()) return std::nullopt;
  const std::string& app_id = app_ids.front();
  const std::vector<std::string> names = vdf_values(tokens, "name");
  const std::vector<std::string> install_dirs = vdf_values(tokens, "installdir");

  DetectedGame game;
  game.id = steam_game_id(app_id);
  game.name = !names.empty() && !names.front().empty() ? names.front() : app_id;
  const std::string common = join_game_path(join_game_path(library, "steamapps"), "common");
  // A missing installdir still gives a game: joining an empty part leaves the folder as
  // "...\steamapps\common\".
  game.install_dir = join_game_path(common, install_dirs.empty() ? std::string_view{} : install_dirs.front());
  // An installdir written as a share would send every probe over the network.
  if (!local_path(game.install_dir)) return std::nullopt;
  game.source = GameSource::steam;
  // The search is handed the game itself, so its id and install_dir must be set by now. Probing
  // goes through fs, as all other reads do.
  game.exe = find_game_exe(game, [&fs](std::string_view path) { return fs.exists(path); });
  return game;
}

// The member's value when it is a non-empty string; the last of repeats.
std::optional<std::string> non_empty_string(const json::Value& object, std::string_view name) {
  std::optional<std::string> found;
  for (const auto& [key, member] : object.members) {
    // Each repeat overwrites the one before, even with nothing: "x" followed by 5 ends as no
    // value, not as "x".
    if (key == name) found = json::as_string(member);
  }
  if (found && found->empty()) return std::nullopt;
  return found;
}

// Whether the first byte after white space opens an object; anything else
// cannot be a manifest and is refused before any parse.
bool opens_an_object(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

std::optional<DetectedGame> epic_manifest_game(std::string_view text) {
  if (!opens_an_object(text)) return std::nullopt;
  // The limits stop the parse while it runs, so a file within the size limit can still be refused
  // for its nesting or number of values.
  const std::optional<json::Value> root = json::parse_strict(text, k_epic_manifest_limits);
  if (!root || !root->is_object()) return std::nullopt;
  const auto app_name = non_empty_string(*root, "AppName");
  const auto location = non_empty_string(*root, "InstallLocation");
  if (!app_name || !location || !local_path(*location)) return std::nullopt;

  DetectedGame game;
  game.id = epic_game_id(*app_name);
  // A missing, empty or non-string DisplayName falls back to the AppName, which is known to be
  // non-empty here.
  game.name = non_empty_string(*root, "DisplayName").value_or(*app_name);
  game.install_dir = *location;
  if (const auto launch = non_empty_string(*root, "LaunchExecutable")) {
    std::string exe = join_game_path(*location, *launch);
    // A launch path that turns out to be a network or device path costs only the executable; the
    // game stays. The path is not probed, so exe may name a file that does not exist.
    if (local_path(exe)) game.exe = std::move(exe);
  }
  game.source = GameSource::epic;
  return game;
}

// The row's first root executable path that exists under any folder root.
std::optional<std::string> first_root_exe(GameFs& fs, const KnownGame& row, const GameRoots& roots) {
  // The row's path order outranks the folder order: its first path under the second folder beats
  // its second path under the first folder.
  for (const std::string_view relative : row.root_exe_paths) {
    for (const std::string& folder : roots.folders) {
      std::string candidate = join_game_path(folder, relative);
      if (fs.exists(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> steam_library_folders(GameFs& fs, std::string_view steam_folder) {
  UniquePaths libraries;
  // Added first so that it leads the result; a library entry that names the same folder again adds
  // nothing.
  libraries.add(steam_folder);
  std::optional<std::string> text = fs.read_to_string(join_game_path(join_game_path(steam_folder, "steamapps"),
                                                                     "libraryfolders.vdf"));
  // Only a failed read leads here. A readable file in steamapps that lists no paths does not bring
  // in the top-level one.
  if (!text) text = fs.read_to_string(join_game_path(steam_folder, "libraryfolders.vdf"));
  if (!text) return std::move(libraries).take();
  for (const std::string& path : vdf_values(*text, "path")) {
    if (local_path(path)) libraries.add(path);
  }
  return std::move(libraries).take();
}

std::vector<DetectedGame> scan_steam(GameFs& fs, const GameRoots& roots) {
  std::vector<DetectedGame> games;
  for (const std::string& steam : roots.steam) {
    for (const std::string& library : steam_library_folders(fs, steam)) {
      for (const std::string& entry : fs.read_dir(join_game_path(library, "steamapps"))) {
        const std::string name = lower_file_name(entry);
        // Both ends are tested, so "appmanifest_11.acf.bak" and "xappmanifest_13.acf" are passed
        // over without being read.
        if (!name.starts_with("appmanifest_") || !name.ends_with(".acf")) continue;
        const std::optional<std::string> text = fs.read_to_string(entry);
        if (!text) continue;
        if (auto game = steam_manifest_game(fs, library, *text)) games.push_back(std::move(*game));
      }
    }
  }
  return games;
}

std::vector<DetectedGame> scan_epic(GameFs& fs, const GameRoots& roots) {
  std::vector<DetectedGame> games;
  for (const std::string& folder : roots.epic) {
    for (const std::string& entry : fs.read_dir(folder)) {
      if (!lower_file_name(entry).ends_with(".item")) continue;
      const std::optional<std::string> text = fs.read_to_string(entry);
      if (!text) continue;
      if (auto game = epic_manifest_game(*text)) games.push_back(std::move(*game));
    }
  }
  return games;
}

std::vector<DetectedGame> scan_game_folders(GameFs& fs, const GameRoots& roots) {
  std::vector<DetectedGame> games;
  for (const KnownGame& row : KNOWN_GAMES) {
    std::optional<std::string> exe = first_root_exe(fs, row, roots);
    if (!exe) continue;
    DetectedGame game;
    game.id = local_game_id(row.slug);
    game.name = std::string(row.title);
    // The folder is taken from exe before the next line moves the string away.
    game.install_dir = std::string(parent_path(*exe).value_or(std::string_view{}));
    game.exe = std::move(exe);
    game.source = GameSource::standalone;
    games.push_back(std::move(game));
  }
  return games;
}

std::vector<DetectedGame> scan_games(GameFs& fs, const GameRoots& roots) {
  std::vector<DetectedGame> games;
  std::unordered_set<std::string> seen;
  const auto keep_new = [&](std::vector<DetectedGame> finds) {
    for (DetectedGame& game : finds) {
      // The id is copied into seen before the game is moved. Since the id prefix differs by
      // source, only finds of the same source can displace each other; a game found by Steam and
      // by folder stays twice.
      if (seen.insert(game.id).second) games.push_back(std::move(game));
    }
  };
  keep_new(scan_steam(fs, roots));
  keep_new(scan_epic(fs, roots));
  keep_new(scan_game_folders(fs, roots));
  // Sorting comes last because which duplicate is kept depends on the order of the scans, not on
  // the display order.
  sort_by_game_order(games);
  return games;
}

}  // namespace tarvex::engine
