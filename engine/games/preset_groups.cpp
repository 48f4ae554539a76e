/*
 * Turns free group texts into a canonical list. The selection walks the group table and asks which
 * ids the texts name, so unknown texts, repeats and the order of the input fall away in one pass.
 * The other functions start from that selection: some turn it back into texts, one removes groups
 * from it.
 */
#include "engine/games/preset_groups.hpp"

#include <algorithm>

namespace tarvex::engine {

std::vector<GroupId> select_preset_groups(const std::vector<std::string>& texts) {
  std::vector<GroupId> groups;
  for (const GroupId id : k_all_groups) {
    if (!is_preset_group(id)) continue;
    if (std::find(texts.begin(), texts.end(), group_id_text(id)) != texts.end()) groups.push_back(id);
  }
  return groups;
}

std::vector<std::string> group_texts(const std::vector<GroupId>& ids) {
  std::vector<std::string> texts;
  texts.reserve(ids.size());
  for (const GroupId id : ids) texts.emplace_back(group_id_text(id));
  return texts;
}

GameProfile make_game_profile(std::string_view id, std::string_view name, const std::vector<std::string>& groups) {
  return GameProfile{std::string(id), std::string(name), group_texts(select_preset_groups(groups))};
}

std::vector<std::string> allowed_preset_groups(const std::vector<std::string>& texts) {
  return group_texts(select_preset_groups(texts));
}

std::vector<GroupId> preset_groups_to_apply(const GameProfile& preset, const GroupSnapshot& store) {
  std::vector<GroupId> groups = select_preset_groups(preset.groups);
  // Erasing keeps the order of the rest, so the answer stays in table order.
  std::erase_if(groups, [&](GroupId id) { return snapshot_field(store, id)->has_value(); });
  return groups;
}

}  // namespace tarvex::engine
