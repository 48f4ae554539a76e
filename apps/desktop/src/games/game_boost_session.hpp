#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/games/game_library.hpp"
#include "engine/games/game_scan.hpp"
#include "engine/games/process_tuning.hpp"
#include "engine/tweaks/groups/adapter.hpp"
#include "engine/tweaks/groups/group_id.hpp"
#include "engine/tweaks/host/host.hpp"

// The running game boost: its process rule, the latest outcomes of that rule,
// how many processes the last stop put back, and what the boost holds beyond
// its preset. Each piece has its own lock, held only to read or replace it,
// never two at once, so a command and the automatic tick can interleave; the
// one exception is a tuning pass, which reads the rule's lock again under the
// process-tuning lock (that one first).
namespace tarvex::app::games {

// The process rule of the running boost.
struct GameBoostRule {
  std::string game;                    // game id
  std::string exe;                     // file name of the game's executable, case as in its path
  std::optional<std::string> adapter;  // four-digit subkey of the adapter this boost tuned
  std::string network;                 // "aggressive" or "balanced", whether applied or not
  engine::PriorityClass priority = engine::PriorityClass::AboveNormal;
  bool operator==(const GameBoostRule&) const = default;
};

// "aggressive" for the fast-paced genres, "balanced" for any other text or none.
std::string_view network_profile_for_genre(std::optional<std::string_view> genre);

// The last non-empty piece of a Windows or POSIX path when it is an
// executable's name of at most 260 bytes without ":", case kept.
std::optional<std::string> exe_name_from_path(std::string_view path);

// The group ids among the texts, in their order, repeats kept.
std::vector<engine::GroupId> known_group_names(const std::vector<std::string>& texts);

// The first adapter with a tunable keyword.
std::optional<engine::NetworkAdapter> first_tunable_adapter(const std::vector<engine::NetworkAdapter>& adapters);

// The last detection scan, brought up to date first: scanned again when
// `rescan`, else only when it is missing or 300 seconds old. Concurrent
// callers wait for the one scan.
engine::GameScan scan_games_cached(engine::Host& host, bool rescan);

// The game library as the game screen shows it, read afresh; the read's error
// when user-games.json or game-profiles.json cannot be read.
Result<engine::GamesStatus> build_games_status(engine::Host& host, bool rescan);

// What a start did: the game's id, or nothing, changing nothing, for a game
// not in the library, a closed quit gate or (automatic) a start no longer
// wanted; an error when game-profiles.json could not record the preset or
// its activation, or, changing nothing, when a state file the start decides
// by cannot be read or tweaks-snapshot.json cannot be saved.
using BoostStart = Result<std::optional<std::string>>;

// Starts the game's boost for the user: its preset (stored first when it has
// none) is activated, the previous boost's processes and adapter are put
// back, when elevated the genre's network profile, the first tunable adapter
// and the service pause follow, and last the game's process is raised. The
// automatic game is cleared with the start, so the tick never ends this boost,
// and a stop the user made of the game no longer holds. Groups the user's
// switches hold on stay applied when a previous boost's
// preset is put back. A preset that cannot be stored changes nothing; an
// activation the book cannot record is undone and the previous boost ends.
BoostStart start_game_boost(engine::Host& host, std::string_view game);

// The automatic mode's start: as start_game_boost, but decided again under the
// switch lock: nothing when auto.json no longer arms it, when a preset runs
// that the mode did not start, or while a stop the user made of the game holds. The game becomes the automatic game with it.
BoostStart start_automatic_boost(engine::Host& host, std::string_view game);

// Whether every state file a boost's end decides by can be read: prefs.json,
// the book, the snapshot store and the pause record; the first one's read
// error otherwise.
Status boost_end_readable();

// boost_end_readable, then the snapshot store and the book saved once more as
// they are: a stop that could not record its end answers the first error
// before it changes anything.
Status boost_end_recordable();

// Ends the boost: processes, preset groups (but those the user's switches hold
// on), adapter, paused services. Runs every step whatever the one before did,
// also with no boost running. Answers the error when game-profiles.json could
// not record the end (the preset still counts as ended for this run), and,
// ending nothing, the read error of a file the end decides by.
Status end_game_boost(engine::Host& host);

// The user's stop: end_game_boost with the automatic game cleared, and the
// stop holds against the automatic tick while the game runs in the processes
// it runs in now.
Status end_game_boost_by_user(engine::Host& host);

// end_game_boost_by_user for a caller that holds the switch lock: a
// dashboard switch-off that left the running preset holding none of its
// groups ends it as a stop does.
Status end_game_boost_by_user_locked(engine::Host& host);

// Takes groups the user switched off out of what the running boost holds
// beyond its preset, so that reconciliation no longer leaves them alone; a
// reverted adapter tuning is no longer the rule's.
void release_boost_held_groups(const std::vector<engine::GroupId>& ids);

// How reset_game_preset treats a running boost of the game.
enum class RunningBoost {
  PresetOnly,  // only its preset ends, but the groups the user's switches hold on
  Ended,       // the game goes: a user game leaves the list, then the whole boost ends, as a stop ends it
};

// Removes the game's stored preset under the switch lock, so that neither a
// reconciliation nor the automatic tick acts between the end and the removal.
// With Ended the game's boost ends whatever the book says of it, and a user
// game leaves the list in the same hold, so no start that read the list
// before can boost it after. Answers, changing nothing, the error when
// user-games.json could not record the removal, a file it decides by cannot
// be read, or, when it puts the preset's groups back, tweaks-snapshot.json
// cannot be saved; and the error when game-profiles.json could not record it.
Status reset_game_preset(engine::Host& host, std::string_view game, RunningBoost running);

// Ends the boost the automatic mode started, when that one still runs, and
// clears the automatic game; checked under the switch lock, so a boost the
// user started meanwhile is left alone. True when it ended one; the read
// error of a file the end decides by, or the save error of a book that cannot
// record the end, ending nothing.
Result<bool> end_automatic_boost(engine::Host& host);

// Replaces the rule; the outcomes empty and the revert count goes.
void set_active_game_rule(GameBoostRule rule);
std::optional<GameBoostRule> active_game_rule_copy();

// The outcomes of the latest application of the rule, and the count of
// processes the last stop with a rule put back.
std::vector<engine::ProcessOutcome> game_process_results_copy();
std::optional<std::uint64_t> last_game_revert_copy();

// Hands the rule (if any) to the process tuning again and keeps the outcomes.
// A pass whose rule was cleared or replaced after it copied it tunes nothing.
std::vector<engine::ProcessOutcome> tune_game_processes(engine::Host& host);

// Clears the rule and its outcomes, then gives every tuned process its former
// values back, so no pass can tune again after it; answers how many were
// restored. Never fails.
std::uint64_t end_game_tuning(engine::Host& host);

// For tests: runs in every tuning pass right after it copied the rule.
void set_tuning_pass_hook(std::function<void()> hook);

// The groups whose state the running boost set beyond what the preset
// records: the adapter it tuned and the network group it applied with the
// genre's profile. Reconciliation leaves these alone while the boost runs.
std::vector<engine::GroupId> boost_held_groups();

// Forgets the session as a process that ended would, changing nothing on the
// machine: for tests that play a restart within one process.
void forget_game_boost_session();

}  // namespace tarvex::app::games
