#include "engine/games/preset_groups.hpp"

#include <gtest/gtest.h>

namespace tarvex::engine {
namespace {

TEST(PresetGroups, TrackedNamedAndNotYetAppliedInTableOrder) {
  GroupSnapshot store;
  store.gpu = Snapshot{};
  const GameProfile preset{"Game", {"apps", "timer", "gpu", "islc", "nope", "network", "game_mode", "network"}};
  EXPECT_EQ(preset_groups_to_apply(preset, store),
            (std::vector<GroupId>{GroupId::game_mode, GroupId::network, GroupId::apps}));
  store.game_mode = store.network = store.apps = Snapshot{};
  EXPECT_TRUE(preset_groups_to_apply(preset, store).empty());
  EXPECT_TRUE(preset_groups_to_apply(GameProfile{}, GroupSnapshot{}).empty());
}

}  // namespace
}  // namespace tarvex::engine
