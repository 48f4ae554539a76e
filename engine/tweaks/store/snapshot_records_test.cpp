/*
 * Checks the operations on a store in memory: setting and clearing a group by its text id, listing
 * applied groups and telling how long ago one was applied. Setting and clearing keep a group's
 * snapshot and its `at` entry in step, and the tests write `at` directly where they need a known
 * time.
 */
#include <gtest/gtest.h>

#include "engine/tweaks/store/snapshot_engine.hpp"

namespace tarvex::engine {
namespace {

Snapshot one_value() { return Snapshot{{{Hive::Hkcu, "p", "n", RegValue::dword(1)}}, std::nullopt, {}, {}, {}, std::nullopt}; }

TEST(StoreRecords, SetKeepsTheFirstTimeAndClearDropsIt) {
  GroupSnapshot record;
  set_group_snapshot(record, "gpu", one_value());
  ASSERT_TRUE(group_snapshot(record, "gpu"));
  ASSERT_EQ(record.at.count("gpu"), 1u);
  record.at["gpu"] = 42;
  // An empty snapshot still counts as set, and the 42 must survive because `at` keeps the first
  // time.
  set_group_snapshot(record, "gpu", Snapshot{});
  EXPECT_EQ(record.at["gpu"], 42u);
  EXPECT_EQ(*group_snapshot(record, "gpu"), Snapshot{});

  set_group_snapshot(record, "gpu", std::nullopt);
  EXPECT_FALSE(group_snapshot(record, "gpu"));
  EXPECT_EQ(record.at.count("gpu"), 0u);

  // Untracked texts have no field; clearing still drops an `at` entry.
  set_group_snapshot(record, "timer", one_value());
  EXPECT_FALSE(group_snapshot(record, "timer"));
  EXPECT_TRUE(record.at.empty());
  record.at["zzz"] = 1;
  set_group_snapshot(record, "zzz", std::nullopt);
  EXPECT_TRUE(record.at.empty());
}

TEST(StoreRecords, AppliedGroupsInTableOrder) {
  GroupSnapshot record;
  // Filled out of table order, so the result cannot simply follow assignment.
  record.apps = one_value();
  record.game_mode = Snapshot{};
  record.services = one_value();
  const auto groups = applied_groups(record);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].first, GroupId::game_mode);
  EXPECT_EQ(groups[1].first, GroupId::services);
  EXPECT_EQ(groups[2].first, GroupId::apps);
  EXPECT_EQ(groups[2].second, one_value());
}

TEST(StoreRecords, SecondsSinceApplied) {
  GroupSnapshot record;
  EXPECT_FALSE(seconds_since_applied(record, "gpu"));
  record.at["gpu"] = 18446744073709551615ull;  // the clock was set back
  // A stored time ahead of the clock gives 0. Plain unsigned subtraction would wrap to now + 1.
  EXPECT_EQ(seconds_since_applied(record, "gpu"), 0u);
  record.at["gpu"] = 0;
  EXPECT_GT(*seconds_since_applied(record, "gpu"), 1700000000u);
}

}  // namespace
}  // namespace tarvex::engine
