#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/games/game_id.hpp"
#include "engine/games/game_profile.hpp"
#include "engine/games/genre.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/games/user_games.hpp"
#include "engine/json/strict_json.hpp"

namespace tarvex::engine {

// One row of the game library, as the game screen shows it.
struct Game {
  GameId id;
  std::string name;
  GameSource source = GameSource::user;
  std::string install_dir;  // may be empty
  std::optional<std::string> exe;
  std::optional<Genre> genre;  // nothing for a detected game the catalogue does not know
  bool known = false;
  std::vector<std::string> seed_groups;     // the game's default preset
  std::vector<std::string> groups;          // the stored preset as stored, else the seed
  std::vector<std::string> allowed_groups;  // the preset groups among `groups`
  bool active = false;                      // its preset is the active one
  bool operator==(const Game&) const = default;
};

struct GenreOption {
  std::string key;
  std::string label;
  bool operator==(const GenreOption&) const = default;
};

// The record every game command answers with.
struct GamesStatus {
  std::optional<std::int64_t> scanned_at;  // Unix seconds of the last scan
  bool elevated = false;
  std::optional<ActiveProfile> active;
  std::vector<Game> games;
  std::vector<GenreOption> genres;
  bool operator==(const GamesStatus&) const = default;
};

// The suggested preset of a detected game: the catalogue's title and groups,
// else its genre's groups, else those of `other`.
GameProfile default_game_profile(const DetectedGame& game);

// The detected games in scan order, then the user games in list order (one
// whose id already has a row is left out), each with its stored preset.
GamesStatus build_game_library(std::optional<std::int64_t> scanned_at, const std::vector<DetectedGame>& detected,
                               const std::vector<UserGame>& user_games, const ProfileBook& book, bool elevated);

// The page's form: scannedAt, elevated, active, games, genres.
json::Json games_status_json(const GamesStatus& status);

}  // namespace tarvex::engine
