#include "apps/desktop/src/games/auto_boost.hpp"

#include <mutex>
#include <utility>

#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "engine/common/utf8.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::app::games {
namespace {

std::mutex auto_boost_game_lock;  // guards auto_boost_game
std::optional<std::string> auto_boost_game;

void add_candidate(std::vector<ExeCandidate>& candidates, const std::string& id, std::string_view exe_path) {
  if (std::optional<std::string> exe = exe_name_from_path(exe_path)) {
    candidates.push_back(ExeCandidate{id, std::move(*exe)});
  }
}

}  // namespace

bool auto_boost_armed() {
  const std::optional<Stamped<AutoBoost>> stored = load_auto_boost();
  return stored && stored->record.on;
}

Result<bool> auto_boost_switch() {
  constexpr engine::StateFile switch_file[] = {engine::StateFile::auto_boost};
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
  if (!world.readable() || !world.armed()) return;
  const std::optional<std::string> active = world.active_game();
  const std::optional<std::string> automatic = auto_boost_game_id();
  const std::vector<engine::DetectedGame> detected = world.detected_games();
  const std::vector<ExeCandidate> candidates = tick_candidates(detected, world.user_games());

  // Only the boost the tick started is ended, whatever preset is active now;
  // the world checks under the switch lock that it still runs.
  const auto automatic_stop = [&] {
    if (automatic) world.end_boost();
  };
  if (candidates.empty()) return automatic_stop();
  std::vector<std::string> names;
  names.reserve(candidates.size());
  for (const ExeCandidate& candidate : candidates) names.push_back(candidate.exe);
  const std::optional<std::string> running = world.running_exe(names);
  if (!running) return automatic_stop();
  const std::optional<ExeCandidate> found = find_candidate_by_exe(candidates, *running);
  if (!found) return automatic_stop();

  if (active && (!automatic || *active == found->id)) return;
  (void)world.start_boost(found->id);
}

}  // namespace tarvex::app::games
