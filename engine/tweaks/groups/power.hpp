#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The power group: moves the machine onto the program's own power plan (hooks only).
void power_capture(Host& host, Snapshot& snapshot);
void power_apply(Host& host, const Snapshot* stored, ApplyJournal& journal);
void power_restore(Host& host, const Snapshot& stored, Snapshot& not_restored);

// What the hooks may have changed; a restore puts back nothing else.
bool power_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
