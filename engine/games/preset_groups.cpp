#include "engine/games/preset_groups.hpp"

#include <algorithm>

namespace tarvex::engine {

std::vector<GroupId> preset_groups_to_apply(const GameProfile& preset, const GroupSnapshot& store) {
  std::vector<GroupId> groups;
  for (const GroupId id : k_all_groups) {
    if (!is_tracked_group(id)) continue;
    if (std::find(preset.groups.begin(), preset.groups.end(), group_id_text(id)) == preset.groups.end()) continue;
    if (snapshot_field(store, id)->has_value()) continue;
    groups.push_back(id);
  }
  return groups;
}

}  // namespace tarvex::engine
