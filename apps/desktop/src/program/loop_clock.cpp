/*
 * Binds LoopClock to real time: timers go to the runtime, now to the steady clock, and sleeps
 * block the calling thread.
 */
#include "apps/desktop/src/program/loop_clock.hpp"

#include <thread>
#include <utility>

namespace tarvex::app {

void RuntimeClock::after(std::chrono::seconds delay, std::function<void()> task) {
  runtime_.spawn_after(delay, std::move(task));
}

LoopClock::TimePoint RuntimeClock::now() { return std::chrono::steady_clock::now(); }

bool RuntimeClock::sleep_for(std::chrono::seconds duration) {
  std::this_thread::sleep_for(duration);
  // Never false, so the tooltip loop does not end on this clock.
  return true;
}

}  // namespace tarvex::app
