#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "apps/desktop/src/assistant/key_protection.hpp"
#include "engine/device/device_profile.hpp"
#include "engine/device/restore_point.hpp"
#include "engine/lighting/controller_probe.hpp"
#include "engine/lighting/lighting_platform.hpp"
#include "engine/tweaks/groups/memory_lists.hpp"
#include "engine/tweaks/groups/timer_resolution.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::app {

// Runs a job on the pool for blocking work and waits for it; false when the
// job did not run to its end (it threw, or the pool was stopped). It answers
// only once the job has ended or can no longer start: the job refers to the
// caller's locals.
using BlockingRunner = std::function<bool(const std::function<void()>& job)>;

// Runs the job on the caller's thread: for tests and tools without a runtime.
bool run_inline(const std::function<void()>& job);

// Everything the command bodies touch beside the state files, which they find
// in the data folder named by the environment. The program builds one for the
// whole process over the host and platform parts it binds (the Windows ones,
// or the simulated machine on Linux) and hands it to every body; tests build
// one over a simulated machine. The parts must outlive the context.
class AppContext {
 public:
  AppContext(engine::Host& host, engine::TimerResolutionApi& timer, engine::MemoryListApi& memory_lists,
             engine::RestorePointApi& restore_points, engine::LightingPlatform& lighting);
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  engine::Host& host;
  engine::TimerResolutionApi& timer;
  engine::MemoryListApi& memory_lists;
  engine::RestorePointApi& restore_points;
  engine::LightingPlatform& lighting;
  // One for the process, so a device is never probed twice at once.
  engine::ControllerProbe controller_probe;

  // The current Unix seconds; 0 when the clock is before 1970.
  std::function<std::int64_t()> clock;
  // Where the restore point is made; the program binds its runtime's pool.
  BlockingRunner run_blocking = run_inline;
  // Seals the assistant's stored key; the program binds the machine's. The
  // assistant's settings commands refuse to run without one.
  KeyProtection* key_protection = nullptr;

  // The device profile, read through `host` by the first caller and kept for
  // the life of the context; callers arriving meanwhile wait for it.
  const engine::DeviceProfile& device_profile();

 private:
  std::once_flag profile_once_;
  std::optional<engine::DeviceProfile> profile_;
};

// Reads the device profile and the device facts, whose first reading runs the
// machine's WMI queries. The program calls it once at start on a worker
// thread, so no later caller (the UI thread included) ever waits for WMI.
void warm_device_profile(AppContext& context);

}  // namespace tarvex::app
