#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/games/game_id.hpp"
#include "engine/games/genre.hpp"

namespace tarvex::engine {

// A game the user added by choosing its executable.
struct UserGame {
  GameId id;         // user_game_id of exe
  std::string name;  // at most k_user_game_name_limit bytes
  std::string exe;   // exactly as given
  Genre genre = Genre::other;
  bool operator==(const UserGame&) const = default;
};

// Why add_user_game refused a game; the order of game_texts::add_game_errors.
enum class UserGameError { NotFound, NotExe, Unusable, AlreadyListed };

// The Persian sentence the add command answers with.
std::string_view add_game_error_text(UserGameError error);

inline constexpr std::size_t k_user_game_path_limit = 260;  // bytes of UTF-8
inline constexpr std::size_t k_user_game_name_limit = 80;   // bytes of UTF-8

// data_root / "Tarvex" / "user-games.json". Touches no file.
std::filesystem::path user_games_path();

// The compact file form: one array of {id, name, exe, genre}.
std::string user_games_json(const std::vector<UserGame>& games);

// The list in those bytes; nothing when any element lacks a member, has a
// wrong type or a genre that is none of the eight ids, or the bytes are not
// one JSON array.
std::optional<std::vector<UserGame>> parse_user_games(std::string_view bytes);

// The list in the file, read afresh: empty when it is missing or unreadable,
// the read's error (naming the file) when it cannot be read at all. Never
// writes.
Result<std::vector<UserGame>> read_user_games();

// read_user_games with a file that cannot be read taken as the empty list,
// for what only looks a game up.
std::vector<UserGame> load_user_games();

Status save_user_games(const std::vector<UserGame>& games);

// Whether the executable lies under system32, SysWOW64 or WinSxS of the
// Windows folder that WINDIR or SystemRoot names (case and "/" ignored).
bool is_system_path(std::string_view exe);

// The executable's file stem, or "بازی" when it has none.
std::string exe_stem_name(std::string_view exe);

// Tells whether a path names an existing file; the native test by default.
using ExistingFileTest = std::function<bool(std::string_view path)>;

// The game added, the user's refusal, or the error of a list file that
// could not be read, set aside or written (it then stays as it was).
using AddedUserGame = std::variant<UserGame, UserGameError, Error>;

// Checks the path (empty or unusable as a file name, too long, not ".exe",
// not an existing file, a system file), then the list (already listed) and
// the name (the trimmed name given, else the file stem; too long), and
// stores the game in game order. Nothing is written when a check fails. A
// list file that cannot be read, or is unreadable and cannot be set aside,
// answers that error, as does a failed write.
AddedUserGame add_user_game(std::string_view exe, std::optional<std::string_view> name, Genre genre,
                            const ExistingFileTest& is_file);
AddedUserGame add_user_game(std::string_view exe, std::optional<std::string_view> name, Genre genre);

// The first game of a fresh load with exactly that id.
std::optional<UserGame> find_user_game(std::string_view id);

// Removes every game with that id and saves: true when one was removed,
// false (writing nothing) when none was listed, or the read's or the save's
// error.
Result<bool> remove_user_game(std::string_view id);

}  // namespace tarvex::engine
