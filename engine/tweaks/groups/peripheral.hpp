#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The peripheral group: input queues, pointer acceleration and USB selective suspend.
std::vector<RegTweak> peripheral_items();
void peripheral_capture(Host& host, Snapshot& snapshot);
void peripheral_apply(Host& host, const Snapshot* stored);
void peripheral_restore(Host& host, const Snapshot& stored, Snapshot& not_restored);

// What the hooks may have changed; a restore puts back nothing else.
bool peripheral_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
