#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The GPU group: GPU scheduling, capture off and per-adapter driver power values.
std::vector<RegTweak> gpu_items();
void gpu_capture(Host& host, Snapshot& snapshot);
void gpu_apply(Host& host, const Snapshot* stored);

// What the hooks may have changed; a restore puts back nothing else.
bool gpu_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
