#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/games/game_id.hpp"
#include "engine/games/genre.hpp"
#include "engine/tweaks/groups/group_id.hpp"

namespace tarvex::engine {

// One row of the catalogue of games the program recognises. Paths are
// Windows path texts relative to a folder; every text is ASCII.
struct KnownGame {
  std::string_view slug;   // the "local:" id of the row
  std::string_view title;  // replaces the source's name once a game is recognised
  std::vector<std::string_view> match_names;  // executable names (".exe") first, then folder names
  std::vector<std::string_view> root_exe_paths;     // below a folder root of the folder scan
  std::vector<std::string_view> install_exe_paths;  // below the install folder; tried first
  std::vector<GroupId> groups;  // recommended preset groups; empty: the genre's defaults
  std::optional<std::string_view> steam_app_id;
  std::optional<std::string_view> epic_app_name;
  Genre genre = Genre::other;
};

// Every lookup takes the first row that matches, so the order matters.
extern const std::vector<KnownGame> KNOWN_GAMES;

// The game's row: by its id first (the Epic AppName ignoring ASCII case),
// then by the install folder's name, the executable's file name and its stem
// against every row's match names. A user-added game is never known.
const KnownGame* known_game_for(const DetectedGame& game);

using PathExists = std::function<bool(std::string_view path)>;

// The executable of a known game inside its install folder: the row's install
// paths, then each executable match name in the folders games commonly use.
// The path is returned as built, not made canonical.
std::optional<std::string> find_game_exe(const DetectedGame& game, const PathExists& exists);

}  // namespace tarvex::engine
