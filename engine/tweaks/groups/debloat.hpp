#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The debloat group: telemetry values, services and scheduled tasks.
std::vector<RegTweak> debloat_items();
void debloat_capture(Host& host, Snapshot& snapshot);
void debloat_apply(Host& host, const Snapshot* stored);
void debloat_restore(Host& host, const Snapshot& stored, Snapshot& not_restored);

// What the hooks may have changed; a restore puts back nothing else.
bool debloat_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
