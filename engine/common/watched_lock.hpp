#pragma once

#include <functional>
#include <mutex>

namespace tarvex::engine {

// Takes the mutex of a read-change-write that must be whole before or after
// another (a settings file and what it records). A thread that finds it held
// first runs the contention hook, so a test can tell that a second change
// reached the lock and waits there.
std::unique_lock<std::mutex> lock_watched(std::mutex& mutex);

// For tests: what lock_watched runs on contention; nothing to stop.
void set_watched_lock_contention_hook(std::function<void()> hook);

}  // namespace tarvex::engine
