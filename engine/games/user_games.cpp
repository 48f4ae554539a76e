/*
 * Keeps the user's own games as one JSON array on disk, with no copy held in memory between calls:
 * each lookup, add or removal starts from a fresh read of the file. An add settles all it can
 * about the path before it takes the mutex, then reads the list, refuses a duplicate, sorts and
 * saves. A removal takes the same route of lock, read, edit and save. Both hand the save the whole
 * read, not just the list, so what was found on disk travels with the change. Plain lookups take
 * no lock.
 */
#include "engine/games/user_games.hpp"

#include <algorithm>
#include <utility>

#include "engine/common/environment.hpp"
#include "engine/common/unicode_lower.hpp"
#include "engine/common/utf8.hpp"
#include "engine/games/game_file.hpp"
#include "engine/games/game_order.hpp"
#include "engine/games/game_path.hpp"
#include "engine/games/game_texts.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/host_values.hpp"
#include "engine/tweaks/host/state_file_table.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"

namespace tarvex::engine {
namespace {

using json::Json;
using json::ObjectReader;
using json::Value;

// Guards every load-change-save of user-games.json, so two adds or removes at
// once cannot drop each other's change. No other lock is taken while it is
// held.
std::mutex g_user_games_mutex;

// The four members are read without a check between them, and ok() answers for them all before the
// genre text is parsed. The genre goes through a local string because the game holds an enum, and
// an unknown id fails the element instead of becoming Genre::other.
std::optional<UserGame> read_user_game(const Value& value) {
  ObjectReader reader(value);
  UserGame game;
  std::string genre;
  reader.required("id", game.id);
  reader.required("name", game.name);
  reader.required("exe", game.exe);
  reader.required("genre", genre);
  if (!reader.ok()) return std::nullopt;
  const std::optional<Genre> parsed = parse_genre(genre);
  if (!parsed) return std::nullopt;
  game.genre = *parsed;
  return game;
}

// One bad element fails the whole list. Skipping it would make the file look readable, and the
// next save would then erase that element for good.
std::optional<std::vector<UserGame>> user_games_from(const Value& root) {
  if (!root.is_array()) return std::nullopt;
  std::vector<UserGame> games;
  for (const Value& item : root.items) {
    std::optional<UserGame> game = read_user_game(item);
    if (!game) return std::nullopt;
    games.push_back(std::move(*game));
  }
  return games;
}

// Windows acts on a path cut at its first NUL, and no file name holds a
// control character, so such a text never names the file the user chose.
bool holds_control_character(std::string_view text) {
  // The cast matters: where char is signed, 0xC2 would be negative, pass the test for less than
  // 0x20 and refuse ordinary non-ASCII names. The controls U+0080 to U+009F take two bytes in
  // UTF-8, C2 80 to C2 9F, so C2 85 is caught while C2 A0, a no-break space, passes.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

// The extension of the last component: what follows its last full stop,
// when that stop is not the component's first character.
std::optional<std::string_view> extension(std::string_view path) {
  const std::optional<std::string_view> name = last_component(path);
  if (!name) return std::nullopt;
  const std::string_view stem = file_stem(*name);
  // For "Foo.tar.exe" the stem is "Foo.tar", 7 bytes of 11, and the text from byte 8 is "exe". For
  // ".exe" the stem is the whole name, so there is no extension. The view points into the caller's
  // path.
  if (stem.size() == name->size()) return std::nullopt;
  return name->substr(stem.size() + 1);
}

// The list as a change under the lock finds it: an unreadable file is set
// aside by the save that replaces it, so no game in it is lost unseen, and a
// file that could not be read is never replaced.
StateFileRead<std::vector<UserGame>> read_games_for_change() {
  return read_state_file<std::vector<UserGame>>(user_games_path(), parse_user_games);
}

Status save_changed_games(StateFileRead<std::vector<UserGame>>& read) {
  // The caller edits read.value in place and must already have returned on ReadFailed.
  return replace_state_file(user_games_path(), read, user_games_json(read.value));
}

std::string normalised_windows_path(std::string_view text) {
  std::string normalised = unicode_lower(text);
  std::replace(normalised.begin(), normalised.end(), '/', '\\');
  return normalised;
}

}  // namespace

std::string_view add_game_error_text(UserGameError error) {
  // The enumerator's number is the index, so NotFound takes entry 0 and AlreadyListed entry 3. A
  // new enumerator needs its text at the same place in the table.
  return game_texts::add_game_errors[static_cast<std::size_t>(error)];
}

std::filesystem::path user_games_path() { return state_file_path(StateFile::user_games); }

std::string user_games_json(const std::vector<UserGame>& games) {
  Json list = Json::array();
  for (const UserGame& game : games) {
    list.push_back(Json{{"id", game.id}, {"name", game.name}, {"exe", game.exe}, {"genre", genre_id(game.genre)}});
  }
  return json::write_compact(list);
}

std::optional<std::vector<UserGame>> parse_user_games(std::string_view bytes) {
  return json::read_document(bytes, user_games_from);
}

Result<std::vector<UserGame>> read_user_games() {
  StateFileRead<std::vector<UserGame>> read = read_games_for_change();
  if (read.state == StateFileState::ReadFailed) return Error{read.error};
  return std::move(read.value);
}

std::vector<UserGame> load_user_games() { return read_games_for_change().value; }

Status save_user_games(const std::vector<UserGame>& games) {
  // Takes no lock and reads nothing first, so an unreadable list is overwritten here without being
  // set aside. Changes to an existing list go through save_changed_games instead.
  return write_atomic(user_games_path(), user_games_json(games));
}

bool is_system_path(std::string_view exe) {
  const std::string path = normalised_windows_path(exe);
  for (const char* variable : {"WINDIR", "SystemRoot"}) {
    const std::optional<std::string> value = environment_variable(variable);
    if (!value) continue;
    std::string root = normalised_windows_path(*value);
    while (!root.empty() && root.back() == '\\') root.pop_back();
    // With its trailing separators gone, "D:\WinNT\" becomes "d:\winnt", and the rest of a path
    // below it starts with a backslash, as the folder names here do. A root that is empty after
    // this is skipped, since every path starts with it.
    if (root.empty() || !path.starts_with(root)) continue;
    const std::string_view rest = std::string_view(path).substr(root.size());
    for (const std::string_view folder : {"\\system32\\", "\\syswow64\\", "\\winsxs\\"}) {
      if (rest.starts_with(folder)) return true;
    }
  }
  return false;
}

std::string exe_stem_name(std::string_view exe) {
  const std::optional<std::string_view> name = last_component(exe);
  if (!name) return game_texts::unnamed_game;
  const std::string_view stem = file_stem(*name);
  if (!is_valid_utf8(stem)) return game_texts::unnamed_game;
  return std::string(stem);
}

AddedUserGame add_user_game(std::string_view exe_given, std::optional<std::string_view> name, Genre genre,
                            const ExistingFileTest& is_file) {
  if (exe_given.empty()) return UserGameError::NotFound;
  // The checks, the id and the stored path all use the sanitised text, so the limit counts the
  // bytes that would be stored.
  const std::string exe = sanitize_utf8(exe_given);
  if (exe.size() > k_user_game_path_limit) return UserGameError::Unusable;
  const std::optional<std::string_view> ext = extension(exe);
  if (!ext || !iequals_ascii(*ext, "exe")) return UserGameError::NotExe;
  // The control character test comes first so that is_file is not asked about a path cut short by
  // a NUL.
  if (holds_control_character(exe) || !is_file(exe)) return UserGameError::NotFound;
  if (is_system_path(exe)) return UserGameError::Unusable;

  UserGame game{user_game_id(exe), "", exe, genre};
  const std::string_view trimmed = name ? trim_white_space(*name) : std::string_view();
  game.name = trimmed.empty() ? exe_stem_name(exe) : std::string(trimmed);

  const std::lock_guard lock(g_user_games_mutex);
  StateFileRead<std::vector<UserGame>> read = read_games_for_change();
  if (read.state == StateFileState::ReadFailed) return Error{read.error};
  std::vector<UserGame>& games = read.value;
  const auto listed = [&](const UserGame& other) { return other.id == game.id; };
  // The id decides, not the spelling: "Foo.EXE" is refused once "Foo.exe" is listed. This precedes
  // the name's length check, so a listed game given too long a name still answers AlreadyListed.
  if (std::any_of(games.begin(), games.end(), listed)) return UserGameError::AlreadyListed;
  if (game.name.size() > k_user_game_name_limit) return UserGameError::Unusable;
  games.push_back(game);
  sort_by_game_order(games);
  // A failed set-aside or write says why, naming the file, rather than
  // refusing the path.
  if (const Status saved = save_changed_games(read); !saved) return Error{saved.error()};
  return game;
}

AddedUserGame add_user_game(std::string_view exe, std::optional<std::string_view> name, Genre genre) {
  return add_user_game(exe, name, genre, is_existing_file);
}

std::optional<UserGame> find_user_game(std::string_view id) {
  std::vector<UserGame> games = load_user_games();
  const auto found = std::find_if(games.begin(), games.end(), [&](const UserGame& game) { return game.id == id; });
  if (found == games.end()) return std::nullopt;
  return std::move(*found);
}

Result<bool> remove_user_game(std::string_view id) {
  const std::lock_guard lock(g_user_games_mutex);
  StateFileRead<std::vector<UserGame>> read = read_games_for_change();
  if (read.state == StateFileState::ReadFailed) return Error{read.error};
  // An unreadable file reads as an empty list, so it ends here too, before any save could set it
  // aside.
  if (std::erase_if(read.value, [&](const UserGame& game) { return game.id == id; }) == 0) return false;
  const Status saved = save_changed_games(read);
  if (!saved) return Error{saved.error()};
  return true;
}

}  // namespace tarvex::engine
