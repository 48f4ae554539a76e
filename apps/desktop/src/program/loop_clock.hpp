#pragma once

#include <chrono>
#include <functional>

#include "apps/desktop/shell/runtime.hpp"

namespace tarvex::app {

// Time as the background loops see it, so tests can run them without
// waiting: timers for the tasks, monotonic time, and the tooltip thread's
// sleep. Thread-safe.
class LoopClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~LoopClock() = default;
  // Runs the task on the runtime once the delay has passed.
  virtual void after(std::chrono::seconds delay, std::function<void()> task) = 0;
  virtual TimePoint now() = 0;
  // Sleeps the calling thread; false ends the thread's loop (tests only).
  virtual bool sleep_for(std::chrono::seconds duration) = 0;
};

// The real clock over the application's runtime.
class RuntimeClock final : public LoopClock {
 public:
  explicit RuntimeClock(shell::Runtime& runtime) : runtime_(runtime) {}
  void after(std::chrono::seconds delay, std::function<void()> task) override;
  TimePoint now() override;
  bool sleep_for(std::chrono::seconds duration) override;

 private:
  shell::Runtime& runtime_;
};

}  // namespace tarvex::app
