#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The services group: stops three background services while it is on.
void services_capture(Host& host, Snapshot& snapshot);
void services_apply(Host& host, const Snapshot* stored);
void services_restore(Host& host, const Snapshot& stored, Snapshot& not_restored);

// What the hooks may have changed; a restore puts back nothing else.
bool services_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
