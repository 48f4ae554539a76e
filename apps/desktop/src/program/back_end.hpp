/*
 * Implements ProgramServices over an AppContext, so that loops and start or quit steps knowing
 * only the interface reach whichever machine the context was built with. The object keeps nothing
 * between calls except a reference to that context.
 */
#pragma once

#include "apps/desktop/src/app_context.hpp"
#include "apps/desktop/src/program/machine.hpp"
#include "apps/desktop/src/program/program_services.hpp"

namespace tarvex::app {

// The program's services over the bound machine and the back end's modules.
class BackEnd final : public ProgramServices {
 public:
  explicit BackEnd(AppContext& context) : context_(context) {}

  void sync_autostart_default(shell::App& app) override;
  void notify_shell_associations_changed() override;
  void append_log_line(const std::string& line) override;
  void resume_paused_services() override;
  void resume_elevation_handoff() override;
  void load_apps_selection() override;

  void stop_changes() override;
  void end_game_tuning() override;
  void deactivate_profile() override;
  void restore_all_groups() override;
  void restore_services() override;
  void release_timer_resolution() override;
  void cancel_file_dialogs() override;

  void reconcile_groups() override;
  bool is_elevated() override;
  bool islc_switched_on() override;
  bool memory_needs_purge() override;
  void purge_memory_lists() override;
  bool has_active_game_rule() override;
  void tune_game_processes() override;
  void auto_boost_tick() override;
  std::optional<std::string> boost_tooltip_text() override;

 private:
  // Not owned: the context must outlive this object and every task or thread still calling it,
  // such as the detached tooltip thread.
  AppContext& context_;
};

}  // namespace tarvex::app
