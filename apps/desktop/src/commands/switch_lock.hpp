#pragma once

#include <functional>
#include <mutex>

namespace tarvex::app {

// Held across every operation that decides from the state files which groups
// to switch and then switches them (a reconciliation, a dashboard switch, a
// game boost starting or ending), so that none acts on flags another has
// changed meanwhile: a reconciliation that read "on" before a boost went off
// must not apply the groups again after it. Taken before the profile book's
// and the snapshot store's locks, and never while holding either.
std::unique_lock<std::mutex> group_switch_lock();

// For tests: runs on a thread that finds the switch lock held, before it
// waits for it, so a test can tell that a thread reached the lock.
void set_switch_lock_contention_hook(std::function<void()> hook);

}  // namespace tarvex::app
