#pragma once

#include <memory>

#include "apps/desktop/src/assistant/key_protection.hpp"
#include "engine/common/result.hpp"
#include "engine/device/restore_point.hpp"
#include "engine/lighting/lighting_platform.hpp"
#include "engine/tweaks/groups/memory_lists.hpp"
#include "engine/tweaks/groups/timer_resolution.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::app {

// The machine the program changes, bound once for the process: Windows
// itself, or on Linux the simulated desktop machine kept in the data folder.
class Machine {
 public:
  virtual ~Machine() = default;
  virtual engine::Host& host() = 0;
  virtual engine::TimerResolutionApi& timer() = 0;
  virtual engine::MemoryListApi& memory_lists() = 0;
  virtual engine::RestorePointApi& restore_points() = 0;
  virtual engine::LightingPlatform& lighting() = 0;
  virtual KeyProtection& key_protection() = 0;
};

// Nothing but the error when the machine cannot be bound (on Linux, a
// machine file that cannot be read): the start stops there.
Result<std::unique_ptr<Machine>> bind_machine();

// Whether the process runs with administrator rights, asked before the
// machine is bound: the single-instance guard decides by it, and the machine
// is read only once the guard is settled. On Linux the simulated machine's
// answer, read from its file without binding it (so nothing is written).
bool process_elevated();

// Tells the shell that file associations changed, so it rebuilds its icon
// cache; nothing where there is no such shell.
void notify_shell_associations_changed();

}  // namespace tarvex::app
