/*
 * Supplies the Windows side of the program's Machine. One object owns the platform implementations
 * and lends them out by reference through their interfaces, so whoever holds such a reference must
 * not outlive the object that bind_machine hands over. The free functions below it work without a
 * bound machine.
 */
#include <windows.h>

#include <shlobj.h>

#include "apps/desktop/src/assistant/windows/dpapi_key_protection.hpp"
#include "apps/desktop/src/program/machine.hpp"
#include "engine/device/windows/windows_restore_point.hpp"
#include "engine/lighting/windows/windows_lighting.hpp"
#include "engine/tweaks/groups/windows/windows_memory_lists.hpp"
#include "engine/tweaks/groups/windows/windows_timer.hpp"
#include "engine/tweaks/host/windows/windows_host.hpp"

namespace tarvex::app {
namespace {

class WindowsMachine final : public Machine {
 public:
  engine::Host& host() override { return host_; }
  engine::TimerResolutionApi& timer() override { return timer_; }
  engine::MemoryListApi& memory_lists() override { return memory_lists_; }
  engine::RestorePointApi& restore_points() override { return restore_points_; }
  engine::LightingPlatform& lighting() override { return lighting_; }
  KeyProtection& key_protection() override { return *key_protection_; }

 private:
  std::unique_ptr<KeyProtection> key_protection_ = make_dpapi_key_protection();
  engine::WindowsHost host_;
  engine::WindowsTimer timer_;
  engine::WindowsMemoryLists memory_lists_;
  engine::WindowsRestorePoints restore_points_;
  engine::WindowsLighting lighting_;
};

}  // namespace

Result<std::unique_ptr<Machine>> bind_machine() { return std::unique_ptr<Machine>(std::make_unique<WindowsMachine>()); }

// Asks a host made for this one call, so the answer does not depend on bind_machine having run.
bool process_elevated() { return engine::WindowsHost().is_elevated(); }

// This event concerns no single item, so both item pointers are null.
void notify_shell_associations_changed() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

}  // namespace tarvex::app
