#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The apps group: hardware acceleration off in well-known applications.
void apps_capture(Host& host, Snapshot& snapshot);
void apps_apply(Host& host, const Snapshot* stored);
void apps_restore(Host& host, const Snapshot& stored, Snapshot& not_restored);

// What the hooks may have changed; a restore puts back nothing else.
bool apps_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
