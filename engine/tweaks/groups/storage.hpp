#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The storage group: last-access updates off, and prefetch or TRIM by disk kind.
std::vector<RegTweak> storage_items();
void storage_capture(Host& host, Snapshot& snapshot);
void storage_apply(Host& host, const Snapshot* stored, ApplyJournal& journal);

// What the hooks may have changed; a restore puts back nothing else.
bool storage_may_restore(const RestoreEntry& entry);

// The values that depend on the disks, built afresh from the host's list:
// prefetch on when a hard disk is present, TRIM kept on when a solid-state
// disk is; at most two, in that order.
std::vector<RegTweak> storage_disk_items(Host& host);

}  // namespace tarvex::engine
