#include <gtest/gtest.h>

#include <filesystem>

#include "engine/common/utf8_path.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/recording_journal.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/test_support/windows/under_wine.hpp"
#include "engine/tweaks/groups/power.hpp"
#include "engine/tweaks/groups/power_plans.hpp"
#include "engine/tweaks/host/state_file_table.hpp"
#include "engine/tweaks/host/windows/windows_host.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

// Wine lists no schemes, makes no copies and reads no active scheme, but its
// PowerSetActiveScheme accepts any GUID: the plan falls back to the built-in
// scheme of the machine kind.
TEST(PowerPlansUnderWine, MissingSchemesFallBackToTheBuiltInOne) {
  if (!testing::under_wine()) GTEST_SKIP() << "would change a real machine's power plans";
  forget_battery_answer();
  WindowsHost host;
  EXPECT_TRUE(power_plans(host).empty());
  EXPECT_TRUE(activate_power_scheme(host, k_balanced_scheme));
  EXPECT_FALSE(activate_power_scheme(host, "{381b4222-f694-41f0-9685-ff5bb260df2e}"));
  EXPECT_FALSE(activate_power_scheme(host, "not a guid"));

  testing::RecordingJournal journal;
  const PowerPlanOutcome outcome = ensure_own_power_plan(host, journal);
  const std::string base(outcome.laptop ? k_balanced_scheme : k_high_performance_scheme);
  EXPECT_EQ(outcome, (PowerPlanOutcome{base, "could not clone the built-in " + base + " plan", outcome.laptop,
                                       PowerPlanOutcomeKind::BuiltInActive}));
  forget_battery_answer();
}

// A plan the user chose is one Wine does not list either: the group goes the
// way it goes without a choice.
TEST(PowerPlansUnderWine, GroupAppliesAndRestoresThroughTheEngine) {
  if (!testing::under_wine()) GTEST_SKIP() << "would change a real machine's power plans";
  for (const bool chosen : {false, true}) {
    SCOPED_TRACE(chosen ? "a plan chosen" : "no plan chosen");
    forget_battery_answer();
    testing::TempDir data;
    testing::ScopedEnv appdata("APPDATA", path_to_utf8(data.path()));
    if (chosen) {
      testing::write_file(state_file_path(StateFile::power_plan_pref),
                          R"({"guid":")" + std::string(k_high_performance_scheme) + R"("})");
      ASSERT_EQ(chosen_power_scheme(), std::string(k_high_performance_scheme));
    }
    WindowsHost host;
    ASSERT_TRUE(apply_group(host, "power", {}));
    // No active scheme could be read, so Balanced is the one to go back to.
    const GroupSnapshot store = load_snapshots();
    ASSERT_TRUE(store.power);
    EXPECT_EQ(store.power->power_plan, k_balanced_scheme);
    restore_group(host, "power");
    EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
    forget_battery_answer();
  }
}

}  // namespace
}  // namespace tarvex::engine
