#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/games/game_profile.hpp"
#include "engine/tweaks/groups/group_id.hpp"
#include "engine/tweaks/store/snapshot_records.hpp"

namespace tarvex::engine {

// A preset can hold every group that keeps a snapshot of its own: all but
// timer and islc.
constexpr bool is_preset_group(GroupId id) { return is_tracked_group(id); }

// The preset groups the texts name (exact, case-sensitive), each once, in
// group-table order whatever the order or repeats of the texts.
std::vector<GroupId> select_preset_groups(const std::vector<std::string>& texts);

// The id texts of those groups, for records and presets.
std::vector<std::string> group_texts(const std::vector<GroupId>& ids);

// A preset that holds only preset groups, in table order.
GameProfile make_game_profile(std::string_view id, std::string_view name, const std::vector<std::string>& groups);

// The preset groups among the texts, the ones a boost may apply.
std::vector<std::string> allowed_preset_groups(const std::vector<std::string>& texts);

// The preset groups the preset names that have no snapshot in `store`, in
// group-table order. Reads only; an empty answer means nothing to apply.
std::vector<GroupId> preset_groups_to_apply(const GameProfile& preset, const GroupSnapshot& store);

}  // namespace tarvex::engine
