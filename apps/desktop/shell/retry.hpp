#pragma once

#include <chrono>
#include <functional>

namespace tarvex::shell {

// Calls `attempt` until it answers true, at most `attempts` times, sleeping
// `pause` between two calls; answers the last call's answer. For platform
// calls that fail while the system is still starting (the notification area
// at logon).
bool retry(int attempts, std::chrono::milliseconds pause, const std::function<bool()>& attempt);

}  // namespace tarvex::shell
