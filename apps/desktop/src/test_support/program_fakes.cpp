#include "apps/desktop/src/test_support/program_fakes.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tarvex::app::testing {

std::vector<std::string> RecordingServices::trace() const {
  std::lock_guard lock(lock_);
  return trace_;
}

// Drops the recorded calls only; the answers set earlier and the position in the tooltip script
// stay.
void RecordingServices::clear() {
  std::lock_guard lock(lock_);
  trace_.clear();
}

// Compares whole entries, so a log line is counted only under its full text:
// append_log_line("ready") is found as "log ready", not as "log".
std::size_t RecordingServices::count(const std::string& name) const {
  std::lock_guard lock(lock_);
  return static_cast<std::size_t>(std::count(trace_.begin(), trace_.end(), name));
}

// Searches the whole trace since the last clear, so a call made before the wait began satisfies it
// at once. Clear first to wait for a fresh one.
bool RecordingServices::wait_until_called(const std::string& name) {
  std::unique_lock lock(lock_);
  return recorded_.wait_for(lock, std::chrono::seconds(10),
                            [&] { return std::find(trace_.begin(), trace_.end(), name) != trace_.end(); });
}

void RecordingServices::set_elevated(bool on) {
  std::lock_guard lock(lock_);
  elevated_ = on;
}
void RecordingServices::set_islc(bool on) {
  std::lock_guard lock(lock_);
  islc_ = on;
}
void RecordingServices::set_needs_purge(bool on) {
  std::lock_guard lock(lock_);
  needs_purge_ = on;
}
void RecordingServices::set_game_rule(bool on) {
  std::lock_guard lock(lock_);
  game_rule_ = on;
}
void RecordingServices::set_tooltip(std::optional<std::string> text) {
  std::lock_guard lock(lock_);
  tooltip_ = std::move(text);
}

void RecordingServices::set_tooltip_script(std::vector<std::optional<std::string>> texts) {
  std::lock_guard lock(lock_);
  tooltip_script_ = std::move(texts);
  // A new script starts from its first text, however many calls the previous one had answered.
  tooltip_calls_ = 0;
}

void RecordingServices::record(std::string entry) {
  {
    std::lock_guard lock(lock_);
    trace_.push_back(std::move(entry));
  }
  // Notified after the lock is released, so a woken waiter can take it straight away.
  recorded_.notify_all();
}

void RecordingServices::sync_autostart_default(shell::App&) { record("sync_autostart_default"); }
void RecordingServices::notify_shell_associations_changed() { record("notify_shell_associations_changed"); }
void RecordingServices::append_log_line(const std::string& line) { record("log " + line); }
void RecordingServices::resume_paused_services() { record("resume_paused_services"); }
void RecordingServices::resume_elevation_handoff() { record("resume_elevation_handoff"); }
void RecordingServices::load_apps_selection() { record("load_apps_selection"); }
void RecordingServices::stop_changes() { record("stop_changes"); }

void RecordingServices::end_game_tuning() { record("end_game_tuning"); }
void RecordingServices::deactivate_profile() { record("deactivate_profile"); }
void RecordingServices::restore_all_groups() { record("restore_all_groups"); }
void RecordingServices::restore_services() { record("restore_services"); }
void RecordingServices::release_timer_resolution() { record("release_timer_resolution"); }
void RecordingServices::cancel_file_dialogs() { record("cancel_file_dialogs"); }
void RecordingServices::reconcile_groups() { record("reconcile_groups"); }

bool RecordingServices::is_elevated() {
  // record takes lock_ itself, so it has to come before the guard here; the other answering calls
  // keep the same order.
  record("is_elevated");
  std::lock_guard lock(lock_);
  return elevated_;
}
bool RecordingServices::islc_switched_on() {
  record("islc_switched_on");
  std::lock_guard lock(lock_);
  return islc_;
}
bool RecordingServices::memory_needs_purge() {
  record("memory_needs_purge");
  std::lock_guard lock(lock_);
  return needs_purge_;
}
void RecordingServices::purge_memory_lists() { record("purge_memory_lists"); }
bool RecordingServices::has_active_game_rule() {
  record("has_active_game_rule");
  std::lock_guard lock(lock_);
  return game_rule_;
}
void RecordingServices::tune_game_processes() { record("tune_game_processes"); }
void RecordingServices::auto_boost_tick() { record("auto_boost_tick"); }
std::optional<std::string> RecordingServices::boost_tooltip_text() {
  record("boost_tooltip_text");
  std::lock_guard lock(lock_);
  // An empty script means the single text from set_tooltip answers.
  if (tooltip_script_.empty()) return tooltip_;
  // The index stops at the last text: with two texts, calls one to four read indexes 0, 1, 1 and
  // 1.
  const std::size_t index = std::min(tooltip_calls_++, tooltip_script_.size() - 1);
  return tooltip_script_[index];
}

void ManualClock::after(std::chrono::seconds delay, std::function<void()> task) {
  std::lock_guard lock(lock_);
  // The order number settles ties, so timers due at the same moment fire in the order they were
  // armed.
  timers_.push_back(Timer{now_ + delay, next_order_++, std::move(task)});
  armed_at_.push_back(std::chrono::duration_cast<std::chrono::seconds>(now_ + delay - start_).count());
}

LoopClock::TimePoint ManualClock::now() {
  std::lock_guard lock(lock_);
  return now_;
}

// The time is counted from start_, not from now. With a task that re-arms itself every 5 seconds,
// advance_to(12 s) fires it at 5 and 10, leaves the one due at 15 pending and ends with the clock
// at 12.
void ManualClock::advance_to(std::chrono::seconds elapsed) {
  const TimePoint target = start_ + elapsed;
  while (true) {
    std::function<void()> task;
    {
      std::lock_guard lock(lock_);
      auto next = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
      });
      if (next == timers_.end() || next->due > target) {
        now_ = target;
        return;
      }
      // The clock moves to the due time before the task runs, so a timer the task arms is measured
      // from there and can still fire in this same advance.
      now_ = next->due;
      task = std::move(next->task);
      timers_.erase(next);
    }
    // Run without the lock, since the task may call after or now on this clock.
    task();
  }
}

std::size_t ManualClock::pending_timers() const {
  std::lock_guard lock(lock_);
  return timers_.size();
}

std::vector<long long> ManualClock::armed_at() const {
  std::lock_guard lock(lock_);
  return armed_at_;
}

void ManualClock::set_on_sleep(std::function<void()> hook) {
  std::lock_guard lock(lock_);
  on_sleep_ = std::move(hook);
}

bool ManualClock::sleep_for(std::chrono::seconds) {
  std::function<void()> hook;
  {
    std::lock_guard lock(lock_);
    hook = on_sleep_;
  }
  // Called unlocked so that the hook may use the clock, and before the count rises, so
  // wait_for_sleeps returns only once the hook for that sleep has finished.
  if (hook) hook();
  std::lock_guard lock(lock_);
  ++sleeps_;
  changed_.notify_all();
  // With two passes allowed, the first and second sleeps answer true and the third false; with
  // none allowed, the first already answers false.
  return sleeps_ <= allowed_sleeps_;
}

void ManualClock::allow_sleeps(std::size_t passes) {
  std::lock_guard lock(lock_);
  allowed_sleeps_ = passes;
}

void ManualClock::wait_for_sleeps(std::size_t count) {
  std::unique_lock lock(lock_);
  // Gives up quietly after 30 seconds; sleeps() tells whether the count was reached.
  changed_.wait_for(lock, std::chrono::seconds(30), [&] { return sleeps_ >= count; });
}

std::size_t ManualClock::sleeps() const {
  std::lock_guard lock(lock_);
  return sleeps_;
}

}  // namespace tarvex::app::testing
