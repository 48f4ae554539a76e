/*
 * Pins the registry items of two groups, field by field and in order, against tables written out
 * in the tests. Both tables go through expect_items, which compares the registry target, value,
 * section, impact, requirement and elevation flag exactly but asks of the display texts only that
 * they are present. Two texts of the first group are then pinned on their own. A changed value,
 * order or flag in either group needs the matching row changed here.
 */
#include <gtest/gtest.h>

#include "engine/tweaks/groups/bios_tuner.hpp"
#include "engine/tweaks/groups/game_mode.hpp"

namespace tarvex::engine {
namespace {

// The rows below fill this by position, so moving a field changes what their initializers mean.
struct ItemRow {
  Hive hive;
  const char* path;
  const char* name;
  std::uint32_t value;
  const char* section;
  Impact impact;
  Requirement requirement;
  bool needs_admin;
};

void expect_items(const std::vector<RegTweak>& items, const std::vector<ItemRow>& rows) {
  // Fatal on a mismatch, because the loop indexes items by the length of rows and would read past
  // a shorter list.
  ASSERT_EQ(items.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RegTweak& item = items[i];
    const ItemRow& row = rows[i];
    EXPECT_EQ(item.hive, row.hive) << row.name;
    EXPECT_EQ(item.path, row.path) << row.name;
    EXPECT_EQ(item.name, row.name);
    EXPECT_EQ(item.value, RegValue::dword(row.value)) << row.name;
    EXPECT_EQ(item.section, row.section) << row.name;
    EXPECT_EQ(item.impact, row.impact) << row.name;
    EXPECT_EQ(item.requirement, row.requirement) << row.name;
    EXPECT_EQ(item.needs_admin, row.needs_admin) << row.name;
    EXPECT_FALSE(item.title_fa.empty());
    EXPECT_FALSE(item.note_fa.empty());
    EXPECT_FALSE(item.section_title.empty());
  }
}

TEST(GameModeGroup, EightUserItems) {
  constexpr auto m = Impact::Moderate;
  const char* bar = "Software\\Microsoft\\GameBar";
  const char* dvr = "Software\\Microsoft\\Windows\\CurrentVersion\\GameDVR";
  expect_items(game_mode_items(),
               {
                   {Hive::Hkcu, bar, "AutoGameModeEnabled", 1, "game_mode", m, NoRequirement{}, false},
                   {Hive::Hkcu, bar, "AllowAutoGameMode", 1, "game_mode", m, NoRequirement{}, false},
                   {Hive::Hkcu, "System\\GameConfigStore", "GameDVR_Enabled", 0, "capture", m, NoRequirement{}, false},
                   {Hive::Hkcu, dvr, "AppCaptureEnabled", 0, "capture", m, NoRequirement{}, false},
                   {Hive::Hkcu, dvr, "HistoricalCaptureEnabled", 0, "capture", m, NoRequirement{}, false},
                   {Hive::Hkcu, bar, "ShowStartupPanel", 0, "game_mode", m, NoRequirement{}, false},
                   {Hive::Hkcu, bar, "UseNexusForGameBarEnabled", 0, "game_mode", m, NoRequirement{}, false},
                   {Hive::Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\PushNotifications", "ToastEnabled", 0,
                    "notifications", m, NoRequirement{}, false},
               });
  // Agrees with the table, where all eight rows are under HKCU and need no elevation.
  EXPECT_FALSE(game_mode_needs_admin());
  // The escape is a zero-width non-joiner, invisible when printed; a title without it compares
  // unequal.
  EXPECT_EQ(game_mode_items()[0].title_fa, "روشن\u200cکردن Game Mode");
  // Index 2 is GameDVR_Enabled, the first row of the capture section.
  EXPECT_EQ(game_mode_items()[2].section_title, "ضبط صفحه");
}

TEST(BiosTunerGroup, ThreeMachineItems) {
  // The last row differs from the other two: it is rated risky and asks for at least 16384 MB of
  // memory, which is 16 GB.
  expect_items(bios_tuner_items(),
               {
                   {Hive::Hklm, "SYSTEM\\CurrentControlSet\\Control\\PriorityControl", "Win32PrioritySeparation", 38,
                    "scheduler", Impact::Moderate, NoRequirement{}, true},
                   {Hive::Hklm, "SYSTEM\\CurrentControlSet\\Control\\Power\\PowerThrottling", "PowerThrottlingOff", 1,
                    "power_throttling", Impact::Moderate, NoRequirement{}, true},
                   {Hive::Hklm, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management",
                    "DisablePagingExecutive", 1, "memory", Impact::Risky, MinRamMb{16384}, true},
               });
  EXPECT_TRUE(bios_tuner_needs_admin());
}

}  // namespace
}  // namespace tarvex::engine
