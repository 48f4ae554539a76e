#pragma once

#include <vector>

#include "engine/games/game_profile.hpp"
#include "engine/tweaks/groups/group_id.hpp"
#include "engine/tweaks/store/snapshot_records.hpp"

namespace tarvex::engine {

// The tracked groups the preset names that have no snapshot in `store`, in
// group-table order. Reads only; an empty answer means nothing to apply.
std::vector<GroupId> preset_groups_to_apply(const GameProfile& preset, const GroupSnapshot& store);

}  // namespace tarvex::engine
