/*
 * Tries the mutex first and, only when that fails, runs a hook and then blocks, so an uncontended
 * lock never touches the hook.
 */
#include "engine/common/watched_lock.hpp"

#include <utility>

namespace tarvex::engine {
namespace {

ContentionHook g_watched_lock_hook;

}  // namespace

void ContentionHook::set(std::function<void()> hook) {
  const std::lock_guard guard(guard_);
  hook_ = std::move(hook);
}

void ContentionHook::run() const {
  // Copied under guard_ but called after its release, so the hook may itself call set, or take
  // long, without holding guard_.
  std::function<void()> hook;
  {
    const std::lock_guard guard(guard_);
    hook = hook_;
  }
  if (hook) hook();
}

std::unique_lock<std::mutex> lock_noting_contention(std::mutex& mutex, const ContentionHook& hook) {
  std::unique_lock lock(mutex, std::try_to_lock);
  if (lock.owns_lock()) return lock;
  hook.run();
  lock.lock();
  return lock;
}

std::unique_lock<std::mutex> lock_watched(std::mutex& mutex) { return lock_noting_contention(mutex, g_watched_lock_hook); }

void set_watched_lock_contention_hook(std::function<void()> hook) { g_watched_lock_hook.set(std::move(hook)); }

}  // namespace tarvex::engine
