#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/games/game_fs.hpp"
#include "engine/games/game_id.hpp"
#include "engine/games/game_roots.hpp"

namespace tarvex::engine {

// Game detection reads launcher files and probes a few known paths; it
// searches no folder recursively, writes nothing and reports no error:
// whatever cannot be read is left out. Network and device paths found in
// launcher files are skipped, never probed.

// The Steam folder itself, then the "path" values of its libraryfolders.vdf
// (the one in steamapps, the top-level one only when that cannot be read).
std::vector<std::string> steam_library_folders(GameFs& fs, std::string_view steam_folder);

// Every app manifest (appmanifest_*.acf) of every library of every Steam
// folder, in order; the executable is searched for known games.
std::vector<DetectedGame> scan_steam(GameFs& fs, const GameRoots& roots);

// Every Epic Games Launcher manifest (*.item) with an AppName and an
// InstallLocation.
std::vector<DetectedGame> scan_epic(GameFs& fs, const GameRoots& roots);

// Known games found at their executable paths below the folder roots, at most
// one per catalogue row.
std::vector<DetectedGame> scan_game_folders(GameFs& fs, const GameRoots& roots);

// Steam, Epic and folder finds, the first find of each id kept, in game order.
std::vector<DetectedGame> scan_games(GameFs& fs, const GameRoots& roots);

}  // namespace tarvex::engine
