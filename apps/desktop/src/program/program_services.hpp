#pragma once

#include <optional>
#include <string>

#include "apps/desktop/shell/application.hpp"

namespace tarvex::app {

// What the setup hook, the quit path and the background loops ask of the rest
// of the back end, one call a step, so their order and timing can be checked
// apart from the work. The program binds `BackEnd`; none of these throws.
class ProgramServices {
 public:
  virtual ~ProgramServices() = default;

  // Setup.
  virtual void sync_autostart_default(shell::App& app) = 0;
  virtual void notify_shell_associations_changed() = 0;
  virtual void append_log_line(const std::string& line) = 0;
  virtual void resume_paused_services() = 0;
  virtual void resume_elevation_handoff() = 0;
  // Reads apps.json into the apps selection, or resets the selection.
  virtual void load_apps_selection() = 0;

  // Quit path. The first step: from here on nothing applies a change any
  // more (a task still queued behind a lock included).
  virtual void stop_changes() = 0;
  virtual void end_game_tuning() = 0;
  virtual void deactivate_profile() = 0;
  virtual void restore_all_groups() = 0;
  virtual void restore_services() = 0;
  virtual void release_timer_resolution() = 0;
  // Cancels an open file dialog, so no blocking job holds the exit up.
  virtual void cancel_file_dialogs() = 0;

  // Background loops.
  virtual void reconcile_groups() = 0;
  virtual bool is_elevated() = 0;
  // The islc switch of prefs.json, read afresh.
  virtual bool islc_switched_on() = 0;
  virtual bool memory_needs_purge() = 0;
  virtual void purge_memory_lists() = 0;
  virtual bool has_active_game_rule() = 0;
  virtual void tune_game_processes() = 0;
  virtual void auto_boost_tick() = 0;
  virtual std::optional<std::string> boost_tooltip_text() = 0;
};

}  // namespace tarvex::app
