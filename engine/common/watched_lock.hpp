#pragma once

#include <functional>
#include <mutex>

namespace tarvex::engine {

// What a test sets to learn that a thread found a lock held: run on that
// thread before it waits for the lock.
class ContentionHook {
 public:
  void set(std::function<void()> hook);
  void run() const;

 private:
  mutable std::mutex guard_;  // guards hook_; a leaf
  std::function<void()> hook_;
};

// Takes `mutex`; a thread that finds it held first runs `hook`.
std::unique_lock<std::mutex> lock_noting_contention(std::mutex& mutex, const ContentionHook& hook);

// Takes the mutex of a read-change-write that must be whole before or after
// another (a settings file and what it records). A thread that finds it held
// first runs the contention hook, so a test can tell that a second change
// reached the lock and waits there.
std::unique_lock<std::mutex> lock_watched(std::mutex& mutex);

// For tests: what lock_watched runs on contention; nothing to stop.
void set_watched_lock_contention_hook(std::function<void()> hook);

}  // namespace tarvex::engine
