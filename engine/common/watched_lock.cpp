#include "engine/common/watched_lock.hpp"

#include <utility>

namespace tarvex::engine {
namespace {

std::mutex g_contention_hook_lock;  // guards g_contention_hook; a leaf
std::function<void()> g_contention_hook;

}  // namespace

std::unique_lock<std::mutex> lock_watched(std::mutex& mutex) {
  std::unique_lock lock(mutex, std::try_to_lock);
  if (lock.owns_lock()) return lock;
  std::function<void()> hook;
  {
    const std::lock_guard guard(g_contention_hook_lock);
    hook = g_contention_hook;
  }
  if (hook) hook();
  lock.lock();
  return lock;
}

void set_watched_lock_contention_hook(std::function<void()> hook) {
  const std::lock_guard guard(g_contention_hook_lock);
  g_contention_hook = std::move(hook);
}

}  // namespace tarvex::engine
