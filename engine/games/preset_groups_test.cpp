/*
 * Checks the selection of preset groups through the three functions that share it, then the list
 * of groups still to apply. Each row gives texts and the selection expected from them.
 */
#include "engine/games/preset_groups.hpp"

#include <gtest/gtest.h>

namespace tarvex::engine {
namespace {

using Texts = std::vector<std::string>;

TEST(PresetGroups, SelectionKeepsPresetGroupsOnceInTableOrder) {
  struct Row {
    Texts given;
    Texts selected;
  };
  // The rows mix table order, repeats, unknown names, wrong case and stray spaces. "Power" and "
  // power" select nothing because the match is exact; the longest row names the groups in reverse
  // and must come back in table order.
  const Row rows[] = {
      {{}, {}},
      {{"services", "network", "game_mode"}, {"game_mode", "network", "services"}},
      {{"gpu", "timer", "game_mode", "gpu", "Power"}, {"game_mode", "gpu"}},
      {{"timer", "power", "power", "nope", "game_mode"}, {"game_mode", "power"}},
      {{"timer", "islc", " power", "POWER", ""}, {}},
      {{"apps", "debloat", "bios_tuner", "services", "peripheral", "adapter", "gpu", "storage", "network", "power",
        "game_mode", "islc", "timer"},
       {"game_mode", "power", "network", "storage", "gpu", "adapter", "peripheral", "services", "bios_tuner", "debloat",
        "apps"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(group_texts(select_preset_groups(row.given)), row.selected) << ::testing::PrintToString(row.given);
    EXPECT_EQ(allowed_preset_groups(row.given), row.selected);
    EXPECT_EQ(make_game_profile("user:1", "نام", row.given), (GameProfile{"user:1", "نام", row.selected}));
  }
}

TEST(PresetGroups, ToApplyLeavesOutGroupsThatHoldASnapshot) {
  GroupSnapshot store;
  // An empty snapshot still counts: what matters is that the field is set.
  store.gpu = Snapshot{};
  const GameProfile preset{"g", "Game", {"apps", "timer", "gpu", "islc", "nope", "network", "game_mode", "network"}};
  EXPECT_EQ(preset_groups_to_apply(preset, store),
            (std::vector<GroupId>{GroupId::game_mode, GroupId::network, GroupId::apps}));
  // Now gpu, game_mode, network and apps all hold one, so nothing remains.
  store.game_mode = store.network = store.apps = Snapshot{};
  EXPECT_TRUE(preset_groups_to_apply(preset, store).empty());
  EXPECT_TRUE(preset_groups_to_apply(GameProfile{}, GroupSnapshot{}).empty());
}

}  // namespace
}  // namespace tarvex::engine
