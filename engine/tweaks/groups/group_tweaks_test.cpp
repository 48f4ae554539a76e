/*
 * Checks the rows built for tweak groups, mostly against hand-made device facts so that the
 * outcome does not depend on the machine. One test walks over all groups and checks general rules,
 * such as keyed rows first and no repeated view; the others pin row counts, texts, keys and
 * reasons of particular groups. Only the last test goes through a simulated host.
 */
#include "engine/tweaks/groups/group_tweaks.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/device/device_facts.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/tweaks/groups/bios_tuner.hpp"
#include "engine/tweaks/groups/debloat.hpp"
#include "engine/tweaks/groups/group_id.hpp"
#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {
namespace {

// The RAM size is the only part that varies between callers. An absent value stands for a machine
// whose RAM is unknown, which is not the same as a small one.
DeviceFacts facts_with_ram(std::optional<std::uint64_t> ram_mb) {
  DeviceFacts facts;
  facts.ram_mb = ram_mb;
  facts.cpu_vendor = CpuVendor::Amd;
  facts.nic_families = {NicFamily::Realtek};
  return facts;
}

TEST(GroupTweaks, EveryGroupListsItsItemsWithKeysThenItsDisplayItems) {
  const DeviceFacts facts = facts_with_ram(32768);
  for (const GroupId id : k_all_groups) {
    const std::string_view group = group_id_text(id);
    SCOPED_TRACE(std::string(group));
    const auto rows = group_tweaks(group, facts);
    const auto views = item_views(group);
    ASSERT_EQ(rows.size(), views.size());
    const auto keys = item_keys(group);
    std::set<std::string> seen_keys;
    std::size_t keyed = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const TweakView& row = rows[i];
      // Rebuilds the view from the row's own fields, so a field lost or swapped while copying
      // shows up here, as does a change of order.
      EXPECT_EQ((ItemView{row.requirement, row.title_fa, row.note_fa, row.section, row.section_title, row.impact}),
                views[i]);
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(views[j], views[i]) << row.title_fa;
      EXPECT_FALSE(row.title_fa.empty());
      EXPECT_FALSE(row.note_fa.empty());
      EXPECT_FALSE(row.section.empty());
      EXPECT_FALSE(row.section_title.empty());
      EXPECT_EQ(row.available, !row.reason.has_value());
      if (!has_requirement(row.requirement)) {
        EXPECT_FALSE(row.reason) << row.title_fa;
      }
      if (row.key) {
        // insert reports false for a key already in the set, so two rows with the same key fail.
        EXPECT_TRUE(seen_keys.insert(*row.key).second) << *row.key;
        // Keyed rows are the registry items' views and come first.
        EXPECT_EQ(i, keyed++) << row.title_fa;
      }
    }
    // Every key must have reached a row. Two keys sharing one view would leave the count one
    // short, since the views are merged and the row takes a single key.
    EXPECT_EQ(keyed, keys.size());
  }
}

TEST(GroupTweaks, RowCountsOfGroupsWithFixedLists) {
  struct Row {
    const char* group;
    std::size_t keyed;
    std::size_t display;
  };
  // Keyed rows, then display rows: game_mode has 8 + 1, so 9 rows with keys on indexes 0 to 7.
  // Adding or removing an item in one of these groups means changing its numbers here.
  const Row rows[] = {
      {"timer", 0, 1}, {"islc", 0, 1},     {"game_mode", 8, 1}, {"power", 0, 7},
      {"gpu", 7, 2},   {"services", 0, 3}, {"bios_tuner", 3, 0}, {"debloat", 15, 12},
      {"network", 6, 3}, {"adapter", 0, 9}, {"peripheral", 3, 1}, {"apps", 0, 6},
  };
  const DeviceFacts facts = facts_with_ram(32768);
  for (const Row& row : rows) {
    const auto tweaks = group_tweaks(row.group, facts);
    ASSERT_EQ(tweaks.size(), row.keyed + row.display) << row.group;
    for (std::size_t i = 0; i < tweaks.size(); ++i) EXPECT_EQ(tweaks[i].key.has_value(), i < row.keyed) << row.group;
  }
}

TEST(GroupTweaks, TimerIsOneDisplayRow) {
  const auto rows = group_tweaks("timer", facts_with_ram(std::nullopt));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].title_fa, "بالا بردن دقت تایمر ویندوز");
  EXPECT_EQ(rows[0].section, "precision");
  EXPECT_EQ(rows[0].section_title, "دقت تایمر");
  EXPECT_EQ(rows[0].impact, Impact::Moderate);
  EXPECT_FALSE(rows[0].key);
  EXPECT_FALSE(rows[0].reason);
  EXPECT_TRUE(rows[0].available);
}

TEST(GroupTweaks, TextsThatAreNoGroupGiveNothing) {
  // Group ids match exactly: a capital letter or a trailing space is enough to get an empty list
  // instead of an error.
  for (const char* text : {"", "Timer", "services ", "nope"}) {
    EXPECT_TRUE(item_views(text).empty()) << text;
    EXPECT_TRUE(group_tweaks(text, DeviceFacts{}).empty()) << text;
  }
}

TEST(GroupTweaks, UnmetRequirementKeepsTheRowAndItsKey) {
  struct Row {
    std::optional<std::uint64_t> ram_mb;
    bool available;
  };
  const RegTweak paging = bios_tuner_items()[2];
  // The rows below are picked by index 2, so this stops the test if another item has moved into
  // that place or the limit has changed.
  ASSERT_EQ(paging.requirement, (Requirement{MinRamMb{16384}}));
  // The limit is inclusive, so 16384 passes, while unknown RAM counts as unmet just like 8192.
  for (const Row& row : {Row{8192, false}, Row{std::nullopt, false}, Row{16384, true}}) {
    const DeviceFacts facts = facts_with_ram(row.ram_mb);
    const auto rows = group_tweaks("bios_tuner", facts);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].title_fa, paging.title_fa);
    EXPECT_EQ(rows[2].key, tweak_key(paging.hive, paging.path, paging.name));
    EXPECT_EQ(rows[2].available, row.available);
    EXPECT_EQ(rows[2].reason, check_requirement(paging.requirement, facts));
    // An unmet requirement affects its own row only.
    EXPECT_TRUE(rows[0].available);
  }
  // The message gives the RAM in gigabytes with Persian digits: 8192 MB is shown as 8.
  EXPECT_EQ(group_tweaks("bios_tuner", facts_with_ram(8192))[2].reason,
            "این تغییر به رم بیشتری نیاز دارد؛ این دستگاه ۸ گیگابایت رم دارد.");
}

TEST(GroupTweaks, ServicesAndDebloatRows) {
  const auto services = group_tweaks("services", DeviceFacts{});
  ASSERT_EQ(services.size(), 3u);
  const std::pair<const char*, const char*> expected[] = {
      {"توقف سرویس SysMain", "background"},
      {"توقف سرویس جست‌وجوی ویندوز", "search"},
      {"توقف سرویس تلمتری DiagTrack", "telemetry"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(services[i].title_fa, expected[i].first);
    EXPECT_EQ(services[i].section, expected[i].second);
    EXPECT_FALSE(services[i].key);
  }

  const auto debloat = group_tweaks("debloat", DeviceFacts{});
  const auto items = debloat_items();
  // 15 registry items followed by 12 scheduled tasks.
  ASSERT_EQ(debloat.size(), 27u);
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(debloat[i].title_fa, items[i].title_fa);
    EXPECT_EQ(debloat[i].key, tweak_key(items[i].hive, items[i].path, items[i].name));
  }
  // A key is hive, path and name in lower case, joined by bars.
  EXPECT_EQ(debloat[0].key, "hklm|software\\policies\\microsoft\\windows\\datacollection|allowtelemetry");
  EXPECT_EQ(debloat[12].key,
            "hkcu|software\\microsoft\\windows\\currentversion\\contentdeliverymanager|subscribedcontent-338388enabled");
  for (std::size_t i = 0; i < DEBLOAT_TASKS.size(); ++i) {
    // Task rows start right after the registry rows, so with 15 items task 0 is row 15. This holds
    // only while each task has a view of its own.
    const TweakView& row = debloat[items.size() + i];
    EXPECT_EQ(row.title_fa, DEBLOAT_TASKS[i].title_fa);
    EXPECT_EQ(row.section, "tasks");
    EXPECT_EQ(row.section_title, "کارهای زمان‌بندی‌شده");
    EXPECT_FALSE(row.key);
  }
}

TEST(GroupTweaks, ProcessWideFactsComeFromTheHost) {
  SimHost host = SimHost::desktop();
  // The facts are read once per process, so an earlier reader may have settled them. The expected
  // side therefore asks device_facts too, instead of assuming the values of this simulated
  // desktop.
  EXPECT_EQ(group_tweaks(host, "bios_tuner"), group_tweaks("bios_tuner", device_facts(host)));
}

}  // namespace
}  // namespace tarvex::engine
