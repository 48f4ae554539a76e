#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The peripheral group: input queues, pointer acceleration and USB selective suspend.
std::vector<RegTweak> peripheral_items();

// One USB selective-suspend value of the active power scheme.
struct UsbSuspendValue {
  std::string path;
  RegValue value;  // always DWORD 0: suspend disabled
  std::string name;
  bool operator==(const UsbSuspendValue&) const = default;
};

// ACSettingIndex then DCSettingIndex of the active scheme's USB
// selective-suspend setting; empty when no scheme is active.
std::vector<UsbSuspendValue> usb_suspend_entries(Host& host);

void peripheral_capture(Host& host, Snapshot& snapshot);
void peripheral_apply(Host& host, const Snapshot* stored, ApplyJournal& journal);
// The engine has put the values back; this only re-activates the active
// scheme so that Windows reads its values again.
void peripheral_restore(Host& host, const Snapshot& stored, Snapshot& not_restored);

// What the hooks may have changed; a restore puts back nothing else.
bool peripheral_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
