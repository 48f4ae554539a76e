/*
 * Hands out one process-wide mutex as an owning lock, with a replaceable hook for contention.
 */
#include "apps/desktop/src/commands/switch_lock.hpp"

#include <utility>

#include "engine/common/watched_lock.hpp"

namespace tarvex::app {
namespace {

std::mutex g_group_switch_mutex;
engine::ContentionHook g_switch_lock_hook;

}  // namespace

// The mutex is not recursive: a thread still holding the result must not call this again.
std::unique_lock<std::mutex> group_switch_lock() {
  return engine::lock_noting_contention(g_group_switch_mutex, g_switch_lock_hook);
}

void set_switch_lock_contention_hook(std::function<void()> hook) { g_switch_lock_hook.set(std::move(hook)); }

}  // namespace tarvex::app
