#include "apps/desktop/src/program/back_end.hpp"

#include <exception>

#include "apps/desktop/src/store/state_files.hpp"
#include "engine/cleaner/service_pause.hpp"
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

template <class Work, class T>
T answer_or(Work work, T fallback) {
  try {
    return work();
  } catch (...) {
    return fallback;
  }
}

}  // namespace

void BackEnd::sync_autostart_default(shell::App&) {}

void BackEnd::notify_shell_associations_changed() { quietly([] { app::notify_shell_associations_changed(); }); }

void BackEnd::append_log_line(const std::string&) {}

void BackEnd::resume_paused_services() { quietly([this] { (void)engine::resume_paused_services(machine_.host()); }); }

void BackEnd::resume_elevation_handoff() {}

void BackEnd::load_apps_selection() {}

void BackEnd::end_game_tuning() {}

void BackEnd::deactivate_profile() {}

void BackEnd::restore_all_groups() { quietly([this] { engine::restore_all_groups(machine_.host()); }); }

void BackEnd::restore_services() { quietly([this] { (void)engine::restore_services(machine_.host()); }); }

void BackEnd::release_timer_resolution() { quietly([this] { engine::release_timer_resolution(machine_.timer()); }); }

void BackEnd::reconcile_groups() {}

bool BackEnd::is_elevated() {
  return answer_or([this] { return machine_.host().is_elevated(); }, false);
}

bool BackEnd::islc_switched_on() {
  return answer_or([] { return group_pref_get(load_group_prefs(), "islc"); }, false);
}

bool BackEnd::memory_needs_purge() {
  return answer_or([this] { return engine::memory_needs_purge(machine_.memory_lists()); }, false);
}

void BackEnd::purge_memory_lists() { quietly([this] { (void)engine::purge_memory_lists(machine_.memory_lists()); }); }

bool BackEnd::has_active_game_rule() { return false; }

void BackEnd::tune_game_processes() {}

void BackEnd::auto_boost_tick() {}

std::optional<std::string> BackEnd::boost_tooltip_text() { return std::nullopt; }

}  // namespace tarvex::app
