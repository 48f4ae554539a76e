/*
 * Holds the group table to a written-out copy of its flags and checks the lookups built on it.
 * Rows are compared by address, which proves that a lookup returns the table's own row. The
 * remaining tests cover filtering a list of ids and the rule that decides whether a whole item
 * list needs administrator rights.
 */
#include "engine/tweaks/groups/group_table.hpp"

#include <gtest/gtest.h>

#include "engine/tweaks/groups/bios_tuner.hpp"
#include "engine/tweaks/groups/game_mode.hpp"

namespace tarvex::engine {
namespace {

TEST(GroupTable, RowsFollowTheGroupOrderWithTheirFlags) {
  struct Row {
    const char* id;
    bool tracked;
    bool refresh;
    bool without_admin;
    bool needs_admin;
  };
  // Fourteen entries, thirteen groups and the fallback. A new group needs a line here at its enum
  // position, or the size check stops the test.
  const Row expected[] = {
      {"timer", false, false, false, false},     {"islc", false, false, false, true},
      {"game_mode", true, false, false, false},  {"power", true, false, false, true},
      {"network", true, true, false, false},     {"storage", true, true, false, true},
      {"gpu", true, true, false, true},          {"adapter", true, true, false, true},
      {"peripheral", true, true, false, true},   {"services", true, false, false, true},
      {"bios_tuner", true, false, false, true},  {"debloat", true, false, false, true},
      {"apps", true, false, true, false},        {"", false, false, false, false},
  };
  ASSERT_EQ(std::size(expected), TWEAK_GROUPS.size());
  for (std::size_t i = 0; i < TWEAK_GROUPS.size(); ++i) {
    const TweakGroup& row = TWEAK_GROUPS[i];
    EXPECT_EQ(row.id, expected[i].id);
    EXPECT_EQ(row.tracked, expected[i].tracked) << row.id;
    EXPECT_EQ(row.refresh_on_reapply, expected[i].refresh) << row.id;
    EXPECT_EQ(row.hooks_without_admin, expected[i].without_admin) << row.id;
    // network's answer comes from its items, which its own file builds.
    if (row.id != "network") {
      EXPECT_EQ(row.needs_admin(), expected[i].needs_admin) << row.id;
    }
    // The fallback row at index 13 has no GroupId, and k_all_groups ends at index 12.
    if (i < k_group_count) {
      EXPECT_EQ(&group_row(k_all_groups[i]), &row);
    }
  }
}

TEST(GroupTable, LookupsByText) {
  EXPECT_EQ(&group_row("gpu"), &TWEAK_GROUPS[static_cast<std::size_t>(GroupId::gpu)]);
  for (const char* text : {"", "GPU", "gpu ", "foo", "bios-tuner"}) EXPECT_EQ(&group_row(text), &TWEAK_GROUPS.back()) << text;
  EXPECT_FALSE(group_row("timer").tracked);

  const auto network = group_profiles("network");
  ASSERT_EQ(network.size(), 2u);
  EXPECT_EQ(network[0].id, "balanced");
  EXPECT_EQ(network[0].label, "Balanced");
  EXPECT_EQ(network[1].id, "aggressive");
  EXPECT_EQ(network[1].label, "Aggressive");
  for (const GroupId id : k_all_groups) {
    if (id != GroupId::network) {
      EXPECT_TRUE(group_profiles(group_id_text(id)).empty()) << group_id_text(id);
    }
  }
  // A capital letter makes the text unknown, so the answer comes from the fallback row and is an
  // empty list, not an error.
  EXPECT_TRUE(group_profiles("Network").empty());

  EXPECT_FALSE(group_needs_admin("apps"));
  EXPECT_FALSE(group_needs_admin("timer"));
  // islc has no items, so this true comes from its fixed answer. The false for "nope" below is the
  // fallback's.
  EXPECT_TRUE(group_needs_admin("islc"));
  EXPECT_FALSE(group_needs_admin("game_mode"));
  EXPECT_TRUE(group_needs_admin("bios_tuner"));
  EXPECT_FALSE(group_needs_admin("nope"));
}

TEST(GroupTable, KnownGroupIdsKeepsOrderInPlace) {
  std::vector<std::string> ids = {"gpu", "nope", "apps", ""};
  known_group_ids(ids);
  EXPECT_EQ(ids, (std::vector<std::string>{"gpu", "apps"}));
  // With nothing kept, the write index stays 0 and the list is emptied.
  std::vector<std::string> none = {"GPU", "x"};
  known_group_ids(none);
  EXPECT_TRUE(none.empty());
}

TEST(GroupTable, EveryItemNeedsAdminNeedsItems) {
  EXPECT_FALSE(every_item_needs_admin({}));
  EXPECT_FALSE(every_item_needs_admin(game_mode_items()));
  EXPECT_TRUE(every_item_needs_admin(bios_tuner_items()));
  std::vector<RegTweak> mixed = bios_tuner_items();
  // Relies on the first game_mode item being a per-user one. Added to a list that needs rights
  // throughout, it alone turns the answer to false.
  mixed.push_back(game_mode_items().front());
  EXPECT_FALSE(every_item_needs_admin(mixed));
}

}  // namespace
}  // namespace tarvex::engine
