#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/src/program/loop_clock.hpp"
#include "apps/desktop/src/program/program_services.hpp"

namespace tarvex::app::testing {

// Services that record each call by name (with its argument for the log
// line) and answer what the test sets.
class RecordingServices final : public ProgramServices {
 public:
  std::vector<std::string> trace() const;
  void clear();
  // How often `name` was called.
  std::size_t count(const std::string& name) const;
  // Waits up to ten seconds for a call of `name`; false when none came.
  bool wait_until_called(const std::string& name);

  void set_elevated(bool on);
  void set_islc(bool on);
  void set_needs_purge(bool on);
  void set_game_rule(bool on);
  void set_tooltip(std::optional<std::string> text);
  // boost_tooltip_text answers these in turn, the last one from then on.
  void set_tooltip_script(std::vector<std::optional<std::string>> texts);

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
  void record(std::string entry);

  mutable std::mutex lock_;  // guards every member below
  std::condition_variable recorded_;
  std::vector<std::string> trace_;
  bool elevated_ = false;
  bool islc_ = false;
  bool needs_purge_ = false;
  bool game_rule_ = false;
  std::optional<std::string> tooltip_;
  std::vector<std::optional<std::string>> tooltip_script_;
  std::size_t tooltip_calls_ = 0;
};

// Virtual time: timers fire only when the test advances the clock, in due
// order, on the advancing thread. The tooltip thread's sleeps are counted and
// end its loop after the number of passes the test allows.
class ManualClock final : public LoopClock {
 public:
  void after(std::chrono::seconds delay, std::function<void()> task) override;
  TimePoint now() override;
  bool sleep_for(std::chrono::seconds duration) override;

  // Runs every timer due up to `elapsed` since the clock's start.
  void advance_to(std::chrono::seconds elapsed);
  std::size_t pending_timers() const;
  // Seconds since the start at which each timer was armed to fire, in arming order.
  std::vector<long long> armed_at() const;

  // The tooltip loop may run this many passes; its next sleep answers false.
  void allow_sleeps(std::size_t passes);
  // Blocks until the loop has asked to sleep `count` times in all.
  void wait_for_sleeps(std::size_t count);
  std::size_t sleeps() const;
  // Called at each sleep of the loop, before it is answered.
  void set_on_sleep(std::function<void()> hook);

 private:
  struct Timer {
    TimePoint due;
    std::size_t order;
    std::function<void()> task;
  };

  const TimePoint start_ = TimePoint{} + std::chrono::hours(1000);
  mutable std::mutex lock_;  // guards every member below
  std::condition_variable changed_;
  TimePoint now_ = start_;
  std::size_t next_order_ = 0;
  std::vector<Timer> timers_;
  std::vector<long long> armed_at_;
  std::size_t allowed_sleeps_ = 0;
  std::size_t sleeps_ = 0;
  std::function<void()> on_sleep_;
};

}  // namespace tarvex::app::testing
