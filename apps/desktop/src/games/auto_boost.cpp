/*
 * Decides on each tick whether to start or end a game's boost. The tick takes its inputs through
 * the AutoBoostWorld callbacks, builds candidates from detected and user games, drops those a
 * user's stop holds back, and boosts the first one that runs. Two pieces of process-wide state
 * live here, each under its own mutex: the game the tick boosted, and the stops, which remember a
 * game's processes so that a later run can be told from the stopped one.
 */
#include "apps/desktop/src/games/auto_boost.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "engine/common/utf8.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::app::games {
namespace {

std::mutex auto_boost_game_lock;  // guards auto_boost_game
// No value means that no boost counts as the tick's own, which keeps the tick from ending the
// active one.
std::optional<std::string> auto_boost_game;

std::mutex user_stops_lock;  // guards user_stops; a leaf
// Holds at most one stop per game when filled through hold_user_stop; set_user_stops takes its
// list as given.
std::vector<UserStop> user_stops;

// Answers a copy, so that user_stop_holds can go on using the stop after the lock is released.
std::optional<UserStop> user_stop_of(std::string_view game) {
  const std::lock_guard lock(user_stops_lock);
  const auto found =
      std::find_if(user_stops.begin(), user_stops.end(), [&](const UserStop& stop) { return stop.game == game; });
  if (found == user_stops.end()) return std::nullopt;
  return *found;
}

// A path that gives no executable name adds nothing, so the candidates built here have a name to
// match.
void add_candidate(std::vector<ExeCandidate>& candidates, const std::string& id, std::string_view exe_path) {
  if (std::optional<std::string> exe = exe_name_from_path(exe_path)) {
    candidates.push_back(ExeCandidate{id, std::move(*exe)});
  }
}

}  // namespace

bool auto_boost_armed() {
  const std::optional<Stamped<AutoBoost>> stored = load_auto_boost();
  // A file that does not load counts as off here, the same as one that says off.
  return stored && stored->record.on;
}

Result<bool> auto_boost_switch() {
  constexpr engine::StateFile switch_file[] = {engine::StateFile::auto_boost};
  // Checked first, because auto_boost_armed alone would turn a read error into false.
  if (Status readable = engine::state_files_readable(switch_file); !readable) return Error{readable.error()};
  return auto_boost_armed();
}

std::optional<std::string> auto_boost_game_id() {
  std::lock_guard lock(auto_boost_game_lock);
  return auto_boost_game;
}

void set_auto_boost_game(std::optional<std::string> id) {
  std::lock_guard lock(auto_boost_game_lock);
  auto_boost_game = std::move(id);
}

std::vector<GameProcess> game_processes(engine::Host& host, std::string_view exe) {
  std::vector<GameProcess> processes;
  for (const std::uint32_t pid : host.process_ids(exe)) {
    const std::optional<engine::ProcessIdentity> identity = host.process_identity(pid);
    // A process whose identity cannot be read still counts. With 0 as its time it equals a held
    // entry only when that one has the same pid and 0 too.
    processes.push_back(GameProcess{pid, identity ? identity->created : 0});
  }
  return processes;
}

void hold_user_stop(UserStop stop) {
  const std::lock_guard lock(user_stops_lock);
  // An earlier stop of the game goes first, so the processes compared later are those of the
  // latest stop.
  std::erase_if(user_stops, [&](const UserStop& held) { return held.game == stop.game; });
  user_stops.push_back(std::move(stop));
}

void drop_user_stop(std::string_view game) {
  const std::lock_guard lock(user_stops_lock);
  std::erase_if(user_stops, [&](const UserStop& stop) { return stop.game == game; });
}

std::vector<UserStop> user_stops_copy() {
  const std::lock_guard lock(user_stops_lock);
  return user_stops;
}

void set_user_stops(std::vector<UserStop> stops) {
  const std::lock_guard lock(user_stops_lock);
  user_stops = std::move(stops);
}

bool user_stop_holds(std::string_view game, const std::function<std::vector<GameProcess>()>& running) {
  const std::optional<UserStop> stop = user_stop_of(game);
  if (!stop) return false;
  // Called with no lock held: the callback may take its time or take locks of its own, and
  // user_stops_lock stays a leaf.
  const std::vector<GameProcess> now = running();
  // One surviving process is enough. After a stop with pid 10 created at 5, a process with pid 10
  // created at 9 does not match, so the stop is forgotten; so is a stop that was held with no
  // processes.
  const bool holds = std::any_of(now.begin(), now.end(), [&](const GameProcess& process) {
    return std::find(stop->processes.begin(), stop->processes.end(), process) != stop->processes.end();
  });
  if (!holds) {
    // Only the stop read here goes: one made meanwhile stays.
    const std::lock_guard lock(user_stops_lock);
    // Equality covers the processes as well as the game, so a newer stop of the same game with
    // other processes is left in place.
    std::erase(user_stops, *stop);
  }
  return holds;
}

std::vector<ExeCandidate> exe_candidates(const std::vector<engine::DetectedGame>& games) {
  std::vector<ExeCandidate> candidates;
  for (const engine::DetectedGame& game : games) {
    if (game.exe) add_candidate(candidates, game.id, *game.exe);
  }
  return candidates;
}

std::vector<ExeCandidate> tick_candidates(const std::vector<engine::DetectedGame>& detected,
                                          const std::vector<engine::UserGame>& user_games) {
  std::vector<ExeCandidate> candidates = exe_candidates(detected);
  for (const engine::UserGame& game : user_games) add_candidate(candidates, game.id, game.exe);
  return candidates;
}

std::optional<ExeCandidate> find_candidate_by_exe(const std::vector<ExeCandidate>& candidates, std::string_view exe) {
  for (const ExeCandidate& candidate : candidates) {
    if (iequals_ascii(candidate.exe, exe)) return candidate;
  }
  return std::nullopt;
}

void auto_boost_tick(const AutoBoostWorld& world) {
  // Returning here leaves a running boost as it is: disarming does not end it, and the first tick
  // after arming again takes it up.
  if (!world.readable() || !world.armed()) return;
  const std::optional<std::string> active = world.active_game();
  // Kept apart from the active game: an active game without an automatic one is a boost the tick
  // did not start, and the two may also name different games.
  const std::optional<std::string> automatic = auto_boost_game_id();
  const std::vector<engine::DetectedGame> detected = world.detected_games();
  std::vector<ExeCandidate> candidates = tick_candidates(detected, world.user_games());
  // A game the user stopped while it runs is no candidate until that process
  // has ended, nor is another game of the same executable name.
  std::vector<std::string> stopped_exes;
  for (const ExeCandidate& candidate : candidates) {
    if (world.stop_holds(candidate)) stopped_exes.push_back(candidate.exe);
  }
  // A second pass is needed because a held game may come after another with the same executable:
  // with steam:a and then user:dup both on a.exe, a stop of user:dup removes both.
  std::erase_if(candidates, [&](const ExeCandidate& candidate) {
    return std::any_of(stopped_exes.begin(), stopped_exes.end(),
                       [&](const std::string& exe) { return iequals_ascii(exe, candidate.exe); });
  });

  // Only the boost the tick started is ended, whatever preset is active now;
  // the world checks under the switch lock that it still runs.
  const auto automatic_stop = [&] {
    if (automatic) world.end_boost();
  };
  // Returning here also spares the process query when there is no name to look for.
  if (candidates.empty()) return automatic_stop();
  std::vector<std::string> names;
  names.reserve(candidates.size());
  for (const ExeCandidate& candidate : candidates) names.push_back(candidate.exe);
  // The names keep the candidates' order, so that order decides which game wins when several run.
  const std::optional<std::string> running = world.running_exe(names);
  if (!running) return automatic_stop();
  const std::optional<ExeCandidate> found = find_candidate_by_exe(candidates, *running);
  if (!found) return automatic_stop();

  // Leaves a boost alone when it is not the tick's or already belongs to the found game. With
  // active and automatic both steam:a and steam:b found, it goes on and starts B with no end call
  // in between. With nothing active it starts even if an automatic game is still recorded, so a
  // start that failed is tried again on the next tick.
  if (active && (!automatic || *active == found->id)) return;
  (void)world.start_boost(found->id);
}

}  // namespace tarvex::app::games
