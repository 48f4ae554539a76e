/*
 * Builds the context that the command bodies share and reads its device profile on first use, so
 * that a warm-up call at start spares later callers the wait.
 */
#include "apps/desktop/src/app_context.hpp"

#include "apps/desktop/src/store/state_file_io.hpp"
#include "engine/device/device_facts.hpp"

namespace tarvex::app {

bool run_inline(const std::function<void()>& job) {
  try {
    job();
    return true;
  } catch (...) {
    // Whatever the job throws ends here as false, so its caller needs no handler.
    return false;
  }
}

AppContext::AppContext(engine::Host& host_, engine::TimerResolutionApi& timer_,
                       engine::MemoryListApi& memory_lists_, engine::RestorePointApi& restore_points_,
                       engine::LightingPlatform& lighting_)
    : host(host_),
      timer(timer_),
      memory_lists(memory_lists_),
      restore_points(restore_points_),
      lighting(lighting_),
      controller_probe(lighting_),
      clock(unix_now) {}

const engine::DeviceProfile& AppContext::device_profile() {
  // A read that throws leaves the flag unset, so the next caller tries again.
  std::call_once(profile_once_, [this] { profile_ = engine::read_device_profile(host); });
  return *profile_;
}

void warm_device_profile(AppContext& context) {
  context.device_profile();
  engine::device_facts(context.host);
}

}  // namespace tarvex::app
