/*
 * Resets, copies and restores state that lives for the whole process, such as the active game
 * rule, the tuned processes' originals and the quit gate. keep_process_memory takes the copy and
 * put_process_memory_back sets it again, while forget_process_memory also resets things the copy
 * does not hold, such as the tuning hook and the diagnostics sink.
 */
#include "apps/desktop/src/test_support/process_memory.hpp"

#include <mutex>

#include "apps/desktop/src/games/auto_boost.hpp"
#include "apps/desktop/src/program/main_window.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "engine/common/diagnostics.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/tweaks/groups/power_plans.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::app::testing {
namespace {

// Swaps the whole list under the lock that guards it.
void set_originals(std::vector<engine::ProcessOriginal> originals) {
  engine::TunedProcesses& tuned = engine::process_tuning_originals();
  const std::lock_guard lock(tuned.lock);
  tuned.originals = std::move(originals);
}

}  // namespace

void forget_process_memory(engine::Host& host) {
  games::forget_game_boost_session();
  games::set_tuning_pass_hook({});
  games::set_auto_boost_game(std::nullopt);
  games::set_user_stops({});
  (void)games::scan_games_cached(host, true);
  engine::reset_app_selection();
  engine::forget_battery_answer();
  engine::forget_profile_book_memory();
  engine::set_unrecorded_reverts(std::nullopt);
  set_owed_group_flags(std::nullopt);
  engine::reopen_quit_gate();
  set_start_minimized(false);
  engine::set_diagnostics_sink({});
}

ProcessMemory keep_process_memory() {
  ProcessMemory memory;
  memory.rule = games::active_game_rule_copy();
  {
    // The block ends the lock before the other getters run.
    engine::TunedProcesses& tuned = engine::process_tuning_originals();
    const std::lock_guard lock(tuned.lock);
    memory.originals = tuned.originals;
  }
  memory.automatic_game = games::auto_boost_game_id();
  memory.user_stops = games::user_stops_copy();
  memory.apps = engine::app_selection();
  memory.quitting = engine::quit_gate_closed();
  memory.unrecorded_reverts = engine::unrecorded_reverts();
  memory.owed_flags = owed_group_flags();
  return memory;
}

void put_process_memory_back(const ProcessMemory& memory, engine::Host& host) {
  // Emptied first, so the rule change below meets no recorded originals; the kept ones return only
  // after it.
  set_originals({});
  // A copy without a rule was taken with no game active, so any tuning now running is ended.
  if (memory.rule) {
    games::set_active_game_rule(*memory.rule);
  } else {
    (void)games::end_game_tuning(host);
  }
  set_originals(memory.originals);
  games::set_auto_boost_game(memory.automatic_game);
  games::set_user_stops(memory.user_stops);
  engine::set_app_selection(memory.apps);
  engine::set_unrecorded_reverts(memory.unrecorded_reverts);
  set_owed_group_flags(memory.owed_flags);
  // Set in both cases, since the gate may have changed since the copy was taken.
  if (memory.quitting) {
    engine::close_quit_gate();
  } else {
    engine::reopen_quit_gate();
  }
}

}  // namespace tarvex::app::testing
