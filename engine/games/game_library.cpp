/*
 * Merges detected games, user games and the stored presets into one status record and turns that
 * record into JSON. Every row starts as a seed preset, taken from the catalogue or a genre, and
 * library_row lays the stored preset and the active mark over it; build_game_library then fills in
 * name, source and folder. The ids already listed decide which user games still get a row, so the
 * detected games must go first.
 */
#include "engine/games/game_library.hpp"

#include <set>
#include <span>
#include <utility>

#include "engine/games/game_path.hpp"
#include "engine/games/known_games.hpp"
#include "engine/games/preset_groups.hpp"

namespace tarvex::engine {
namespace {

using json::Json;

std::vector<std::string> texts_of(std::span<const GroupId> ids) { return group_texts({ids.begin(), ids.end()}); }

// The stored preset's groups exactly as stored, else the seed.
std::vector<std::string> preset_groups_of(const ProfileBook& book, const GameProfile& seed) {
  // A stored preset wins even when its group list is empty; the seed counts only when the id has
  // no entry in the book.
  const auto stored = book.profiles.find(seed.id);
  return stored != book.profiles.end() ? stored->second.groups : seed.groups;
}

Game library_row(const ProfileBook& book, GameProfile seed) {
  Game row;
  row.id = seed.id;
  row.groups = preset_groups_of(book, seed);
  row.allowed_groups = allowed_preset_groups(row.groups);
  // Only the id is compared, so the active preset's groups may differ from the groups this row
  // shows.
  row.active = book.active && book.active->game == seed.id;
  // Moved last, because preset_groups_of above may have to copy these same groups into the row.
  row.seed_groups = std::move(seed.groups);
  return row;
}

Json text_list(const std::vector<std::string>& texts) {
  Json list = Json::array();
  for (const std::string& text : texts) list.push_back(text);
  return list;
}

// An absent value becomes an explicit null, so the member is still written.
template <class T, class Convert>
Json or_null(const std::optional<T>& value, Convert convert) {
  return value ? Json(convert(*value)) : Json(nullptr);
}

Json game_json(const Game& game) {
  return Json{{"id", game.id},
              {"name", game.name},
              {"source", game_source_word(game.source)},
              {"installDir", game.install_dir},
              {"exe", or_null(game.exe, [](const std::string& exe) { return exe; })},
              {"genre", or_null(game.genre, genre_id)},
              {"known", game.known},
              {"seedGroups", text_list(game.seed_groups)},
              {"groups", text_list(game.groups)},
              {"allowedGroups", text_list(game.allowed_groups)},
              {"active", game.active}};
}

}  // namespace

GameProfile default_game_profile(const DetectedGame& game) {
  const KnownGame* known = known_game_for(game);
  if (!known) return make_game_profile(game.id, game.name, texts_of(genre_default_groups(Genre::other)));
  // A catalogue entry without groups of its own takes its genre's, as Dota 2 takes those of moba.
  const std::span<const GroupId> groups = known->groups.empty() ? genre_default_groups(known->genre) : std::span<const GroupId>(known->groups);
  return make_game_profile(game.id, known->title, texts_of(groups));
}

GamesStatus build_game_library(std::optional<std::int64_t> scanned_at, const std::vector<DetectedGame>& detected,
                               const std::vector<UserGame>& user_games, const ProfileBook& book, bool elevated) {
  GamesStatus status{scanned_at, elevated, book.active, {}, {}};
  std::set<std::string, std::less<>> listed;
  for (const DetectedGame& game : detected) {
    const KnownGame* known = known_game_for(game);
    Game row = library_row(book, default_game_profile(game));
    // The name kept in a stored preset is not shown: a preset stored as "CS2" still gives a row
    // titled "Counter-Strike 2".
    row.name = known ? std::string(known->title) : game.name;
    row.source = game.source;
    row.install_dir = game.install_dir;
    row.exe = game.exe;
    if (known) row.genre = known->genre;
    row.known = known != nullptr;
    // Must come before the move below, which may leave the row's id empty.
    listed.insert(row.id);
    status.games.push_back(std::move(row));
  }
  for (const UserGame& game : user_games) {
    // The insert both tests and records the id, so of two user games with one id the first is
    // kept.
    if (!listed.insert(game.id).second) continue;
    Game row = library_row(book, make_game_profile(game.id, game.name, texts_of(genre_default_groups(game.genre))));
    row.name = game.name;
    row.source = GameSource::user;
    // A bare file name such as "bare.exe" has no parent and gives an empty folder.
    row.install_dir = std::string(parent_path(game.exe).value_or(""));
    row.exe = game.exe;
    row.genre = game.genre;
    status.games.push_back(std::move(row));
  }
  for (const Genre genre : k_all_genres) {
    status.genres.push_back(GenreOption{std::string(genre_id(genre)), std::string(genre_label(genre))});
  }
  return status;
}

Json games_status_json(const GamesStatus& status) {
  Json games = Json::array();
  for (const Game& game : status.games) games.push_back(game_json(game));
  Json genres = Json::array();
  for (const GenreOption& option : status.genres) genres.push_back(Json{{"key", option.key}, {"label", option.label}});
  Json active = nullptr;
  if (status.active) active = Json{{"game", status.active->game}, {"groups", text_list(status.active->groups)}};
  return Json{{"scannedAt", or_null(status.scanned_at, [](std::int64_t at) { return at; })},
              {"elevated", status.elevated},
              {"active", std::move(active)},
              {"games", std::move(games)},
              {"genres", std::move(genres)}};
}

}  // namespace tarvex::engine
