#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The storage group: last-access updates off, and prefetch or TRIM by disk kind.
std::vector<RegTweak> storage_items();
void storage_capture(Host& host, Snapshot& snapshot);
void storage_apply(Host& host, const Snapshot* stored);

// What the hooks may have changed; a restore puts back nothing else.
bool storage_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
