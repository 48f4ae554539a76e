#include "apps/desktop/src/commands/switch_lock.hpp"

namespace tarvex::app {
namespace {

std::mutex g_group_switch_mutex;

}  // namespace

std::unique_lock<std::mutex> group_switch_lock() { return std::unique_lock(g_group_switch_mutex); }

}  // namespace tarvex::app
