/*
 * Checks the count only after a failed call, so the last failure returns without sleeping and 0
 * attempts still make one call.
 */
#include "apps/desktop/shell/retry.hpp"

#include <thread>

namespace tarvex::shell {

bool retry(int attempts, std::chrono::milliseconds pause, const std::function<bool()>& attempt) {
  for (int done = 1;; ++done) {
    if (attempt()) return true;
    if (done >= attempts) return false;
    std::this_thread::sleep_for(pause);
  }
}

}  // namespace tarvex::shell
