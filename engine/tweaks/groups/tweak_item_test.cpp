/*
 * Pins how a tweak is identified, looked up and compared. The expected keys are written out in
 * full, so a change in separator, letter case or hive prefix shows up here before it reaches
 * anything that matches tweaks by key.
 */
#include "engine/tweaks/groups/tweak_item.hpp"

#include <gtest/gtest.h>

#include "engine/tweaks/groups/bios_tuner.hpp"
#include "engine/tweaks/groups/game_mode.hpp"

namespace tarvex::engine {
namespace {

TEST(TweakKey, HiveThenLowerCasedPathAndName) {
  EXPECT_EQ(tweak_key(Hive::Hklm, "SYSTEM\\CurrentControlSet\\Control\\PriorityControl", "Win32PrioritySeparation"),
            "hklm|system\\currentcontrolset\\control\\prioritycontrol|win32priorityseparation");
  EXPECT_EQ(tweak_key(Hive::Hkcu, "Software\\Microsoft\\GameBar", "AutoGameModeEnabled"),
            "hkcu|software\\microsoft\\gamebar|autogamemodeenabled");
  // Full Unicode lower-casing, not ASCII only.
  EXPECT_EQ(tweak_key(Hive::Hkcu, "Ä\\ΣΑ", "Ж"), "hkcu|ä\\σα|ж");
}

TEST(ItemKeys, OnePairPerItemOfTheSimpleGroups) {
  const auto game_mode = item_keys("game_mode");
  ASSERT_EQ(game_mode.size(), 8u);
  // First and last key are checked along with the count, which fixes the order at both ends.
  EXPECT_EQ(game_mode.front().second, "hkcu|software\\microsoft\\gamebar|autogamemodeenabled");
  EXPECT_EQ(game_mode.back().second, "hkcu|software\\microsoft\\windows\\currentversion\\pushnotifications|toastenabled");
  const auto bios = item_keys("bios_tuner");
  ASSERT_EQ(bios.size(), 3u);
  EXPECT_EQ(bios[2].first.impact, Impact::Risky);
  // A group without such items and an unknown group name both answer an empty list.
  EXPECT_TRUE(item_keys("timer").empty());
  EXPECT_TRUE(item_keys("nope").empty());
}

TEST(ItemView, EqualOnlyWhenAllSixFieldsAre) {
  std::vector<RegTweak> items = game_mode_items();
  std::vector<ItemView> views;
  for (const RegTweak& item : items) views.push_back(item.view());
  // A second view of the same item is found, so the match goes by value, not by object.
  EXPECT_TRUE(view_in(views, items[3].view()));
  ItemView other = items[3].view();
  other.impact = Impact::Risky;
  EXPECT_FALSE(view_in(views, other));
  // Starts again from the unchanged view so that the requirement is the one field that differs.
  other = items[3].view();
  other.requirement = MinRamMb{1};
  EXPECT_FALSE(view_in(views, other));
}

TEST(ImpactText, Names) {
  EXPECT_EQ(impact_text(Impact::Safe), "safe");
  EXPECT_EQ(impact_text(Impact::Moderate), "moderate");
  EXPECT_EQ(impact_text(Impact::Risky), "risky");
}

}  // namespace
}  // namespace tarvex::engine
