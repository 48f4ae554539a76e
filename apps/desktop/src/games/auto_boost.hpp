#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/games/game_id.hpp"
#include "engine/games/user_games.hpp"
#include "engine/tweaks/host/host.hpp"

// The automatic boost: while auto.json arms it, the tray thread's tick boosts
// a known game that runs and ends the boost it started once no known game
// runs. A boost the user started is never ended by it, and one the user
// stopped is not started again while the game runs in the same process.
namespace tarvex::app::games {

// A game the tick looks for, by its executable's file name.
struct ExeCandidate {
  std::string id;
  std::string exe;
  bool operator==(const ExeCandidate&) const = default;
};

// Whether auto.json reads and its `on` is true.
bool auto_boost_armed();

// auto_boost_armed for the switch the page shows: the read's error when
// auto.json cannot be read, rather than off.
Result<bool> auto_boost_switch();

// The game whose boost the tick started, held in memory only.
std::optional<std::string> auto_boost_game_id();
void set_auto_boost_game(std::optional<std::string> id);

// A running process of a game's executable: Windows reuses ids, so the
// creation time tells a later process apart.
struct GameProcess {
  std::uint32_t pid = 0;
  std::uint64_t created = 0;  // 0 when it cannot be read
  bool operator==(const GameProcess&) const = default;
};

// The running processes of that executable name.
std::vector<GameProcess> game_processes(engine::Host& host, std::string_view exe);

// A stop the user made of a game's boost holds while the game runs in a
// process it ran in at the stop: the tick starts it again only once those
// have ended and another appears, or after the user started it again.
// Held in memory only, like the automatic game.
struct UserStop {
  std::string game;
  std::vector<GameProcess> processes;  // the game's processes at the stop
  bool operator==(const UserStop&) const = default;
};
void hold_user_stop(UserStop stop);
void drop_user_stop(std::string_view game);

// Every stop held, and their replacement: for tests that play a restart or
// run a step twice from one start.
std::vector<UserStop> user_stops_copy();
void set_user_stops(std::vector<UserStop> stops);

// Whether the game's stop holds, `running` answering its processes now (asked
// only when a stop of the game is held); a stop none of whose processes runs
// any more is forgotten.
bool user_stop_holds(std::string_view game, const std::function<std::vector<GameProcess>()>& running);

// The detected games with a usable executable name, in list order.
std::vector<ExeCandidate> exe_candidates(const std::vector<engine::DetectedGame>& games);

// exe_candidates of the detected games, then the user games with a usable
// executable name in file order: a detected game wins a shared name.
std::vector<ExeCandidate> tick_candidates(const std::vector<engine::DetectedGame>& detected,
                                          const std::vector<engine::UserGame>& user_games);

// The first candidate whose exe equals the name, ASCII case ignored.
std::optional<ExeCandidate> find_candidate_by_exe(const std::vector<ExeCandidate>& candidates, std::string_view exe);

// What one tick reads and does, each read afresh when the tick comes to it.
struct AutoBoostWorld {
  // Whether the state files the tick decides by can be read; the first
  // one's read error otherwise.
  std::function<Status()> readable;
  std::function<bool()> armed;
  std::function<std::optional<std::string>()> active_game;  // the active preset's game
  std::function<std::vector<engine::DetectedGame>()> detected_games;
  std::function<std::vector<engine::UserGame>()> user_games;
  // The first of the names that is a running process.
  std::function<std::optional<std::string>(const std::vector<std::string>&)> running_exe;
  // Whether a stop the user made of the candidate's game holds.
  std::function<bool(const ExeCandidate&)> stop_holds;
  // Starts the game's boost as the automatic mode's and records it as the
  // automatic game, deciding again under the switch lock; the id when it
  // started.
  std::function<std::optional<std::string>(const std::string&)> start_boost;
  // Ends the boost the automatic mode started, when that one still runs, and
  // clears the automatic game.
  std::function<void()> end_boost;
};

// One step: nothing unless armed, nor while a state file it decides by cannot
// be read (a game missing from an unread list is no game that ended); with a
// known game running whose stop by the user does not hold, boost it unless a
// boost the user started runs or it is already the boosted one; with none
// running, end the boost the tick started.
void auto_boost_tick(const AutoBoostWorld& world);

// The world of the program: auto.json, the profile book, the cached
// detection, user-games.json, the host's processes and the boost session.
AutoBoostWorld live_auto_boost_world(engine::Host& host);

// The executable name the tick looks for the game by, from the cached
// detection and user-games.json; nothing for a game it cannot find.
std::optional<std::string> tick_exe_of(engine::Host& host, std::string_view game);

// The user game's name, else the detected game's, else the id itself.
std::string game_display_name(engine::Host& host, std::string_view id);

// "Tarvex — {name}" while a preset is active; nothing otherwise.
std::optional<std::string> boost_tooltip_text(engine::Host& host);

}  // namespace tarvex::app::games
