/*
 * Forwards each service call to the engine or app module that does the work, handing over the
 * bound host, timer or memory lists where one is needed. Nearly all calls go through one of two
 * wrappers that stop exceptions: quietly for actions, and answer_or for questions, which then give
 * a fallback. The steps that put groups or services back first check that the state files they
 * decide by can be read; if not, they log the reason and do nothing.
 */
#include "apps/desktop/src/program/back_end.hpp"

#include <exception>

#include "apps/desktop/src/commands/group_switching.hpp"
#include "apps/desktop/src/elevation/diagnostics_log.hpp"
#include "apps/desktop/src/elevation/elevation.hpp"
#include "apps/desktop/src/games/exe_picker.hpp"
#include "apps/desktop/src/games/auto_boost.hpp"
#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/startup/autostart_state.hpp"
#include "apps/desktop/src/store/apps_selection.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "engine/cleaner/service_pause.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/tweaks/host/state_file_table.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"

namespace tarvex::app {
namespace {

// Every step's outcome is ignored where it is called; so is anything thrown.
template <class Work>
void quietly(Work work) {
  try {
    work();
  } catch (const std::exception&) {
  } catch (...) {
  }
}

constexpr engine::StateFile k_snapshot_store[] = {engine::StateFile::snapshot_store};
// What the pause's end decides by: its record, and the groups that keep
// services stopped.
constexpr engine::StateFile k_pause_end_files[] = {engine::StateFile::pause_record, engine::StateFile::snapshot_store};

// T is deduced from the fallback alone, and the work's result must convert to it.
template <class Work, class T>
T answer_or(Work work, T fallback) {
  try {
    return work();
  } catch (...) {
    return fallback;
  }
}

}  // namespace

// The app:: prefix is needed: without it the name finds this member function instead of the free
// one.
void BackEnd::sync_autostart_default(shell::App& app) { quietly([&app] { app::sync_autostart_default(app); }); }

void BackEnd::notify_shell_associations_changed() { quietly([] { app::notify_shell_associations_changed(); }); }

// Not wrapped in quietly, so anything the log throws reaches the caller. Without app:: this would
// call itself without end.
void BackEnd::append_log_line(const std::string& line) { app::append_log_line(line); }

void BackEnd::resume_paused_services() { quietly([this] { (void)engine::resume_paused_services(context_.host); }); }

void BackEnd::resume_elevation_handoff() { quietly([this] { app::resume_elevation_handoff(context_); }); }

void BackEnd::load_apps_selection() { quietly([] { app::load_apps_selection(); }); }

void BackEnd::stop_changes() { engine::close_quit_gate(); }

void BackEnd::end_game_tuning() { quietly([this] { (void)games::end_game_tuning(context_.host); }); }

void BackEnd::deactivate_profile() {
  quietly([this] {
    const engine::PresetEnd end = engine::deactivate_profile(context_.host);
    // The quit answers no one: the log keeps that the file still names the preset.
    if (!end.saved) app::append_log_line("quit: the end of the game preset is not recorded: " + end.saved.error());
  });
}

// A file that cannot be read keeps what it records for the next quit; the
// log says which.
void BackEnd::restore_all_groups() {
  quietly([this] {
    if (Status readable = engine::state_files_readable(k_snapshot_store); !readable) {
      app::append_log_line("quit: no group was put back: " + readable.error());
      return;
    }
    engine::restore_all_groups(context_.host);
  });
}

void BackEnd::restore_services() {
  quietly([this] {
    // Both files must be readable: a good pause record beside an unreadable snapshot store still
    // stops here, because the groups that keep services stopped would be unknown.
    if (Status readable = engine::state_files_readable(k_pause_end_files); !readable) {
      app::append_log_line("quit: no paused service was started: " + readable.error());
      return;
    }
    (void)engine::restore_services(context_.host);
  });
}

void BackEnd::release_timer_resolution() { quietly([this] { engine::release_timer_resolution(context_.timer); }); }

void BackEnd::cancel_file_dialogs() { quietly([] { games::cancel_game_exe_picks(); }); }

void BackEnd::reconcile_groups() { quietly([this] { app::reconcile_groups(context_); }); }

bool BackEnd::is_elevated() {
  // A query that throws counts as not elevated, so the maintenance pass skips the purge and asks
  // nothing further about it.
  return answer_or([this] { return context_.host.is_elevated(); }, false);
}

bool BackEnd::islc_switched_on() {
  // The preferences are loaded on each call; this class keeps no copy of the switch.
  return answer_or([] { return group_pref_get(load_group_prefs(), "islc"); }, false);
}

bool BackEnd::memory_needs_purge() {
  return answer_or([this] { return engine::memory_needs_purge(context_.memory_lists); }, false);
}

void BackEnd::purge_memory_lists() { quietly([this] { (void)engine::purge_memory_lists(context_.memory_lists); }); }

bool BackEnd::has_active_game_rule() {
  // Only the presence of a rule matters here; the copy itself is dropped.
  return answer_or([] { return games::active_game_rule_copy().has_value(); }, false);
}

void BackEnd::tune_game_processes() { quietly([this] { (void)games::tune_game_processes(context_.host); }); }

void BackEnd::auto_boost_tick() {
  quietly([this] { games::auto_boost_tick(games::live_auto_boost_world(context_.host)); });
}

std::optional<std::string> BackEnd::boost_tooltip_text() {
  // The fallback spells out its full type because a bare std::nullopt would make T nullopt_t,
  // which cannot hold the text. The tooltip loop turns the empty result into the plain product
  // name.
  return answer_or([this] { return games::boost_tooltip_text(context_.host); }, std::optional<std::string>());
}

}  // namespace tarvex::app
