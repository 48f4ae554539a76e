/*
 * Drives the power group through `apply_group` and `restore_group` on a simulated machine, then
 * checks three things: which scheme is active, which schemes exist and what the snapshot file
 * holds. An apply saves the active scheme, copies a built-in one, names the copy, writes its
 * settings and activates it; a restore goes back to the saved scheme and deletes the copy. Between
 * the two, the snapshot file is the only memory of the earlier state, so several tests delete it,
 * read it halfway or leave it behind by a simulated kill. Failures are switched on in the
 * simulated host by function name and must be switched off again before the step that is meant to
 * succeed.
 */
#include "engine/tweaks/groups/power.hpp"

#include <gtest/gtest.h>

#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/groups/power_plans.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

// Neither the fallback (balanced) nor the scheme a desktop plan is based on (high performance), so
// a test that starts on it can tell a saved scheme from a default one.
constexpr std::string_view k_power_saver = "a1841308-3334-4e48-ae89-b6d04c7f6b2c";

// Each test gets its own data folder (the snapshot file) and a fresh
// has-battery answer, so desktop and laptop machines can follow each other.
class PowerGroup : public ::testing::Test {
 protected:
  // The battery answer outlives a single host, and SetUp runs once per test, not once per loop
  // pass. Loops that switch between desktop and laptop therefore call this again themselves.
  void SetUp() override { forget_battery_answer(); }
  void TearDown() override { forget_battery_answer(); }

  // Matches the exact name, case included, and returns a copy, so the guid stays usable after the
  // scheme is deleted from the host.
  static std::optional<PowerScheme> scheme_named(Host& host, std::string_view name) {
    for (const auto& scheme : host.power_schemes()) {
      if (scheme.name == name) return scheme;
    }
    return std::nullopt;
  }

  // Reads the file afresh on each call. An empty result means either that the group is not stored
  // or that it is stored without a plan; tests that must tell these apart look at
  // `load_snapshots().power`.
  static std::optional<std::string> stored_plan() {
    const GroupSnapshot store = load_snapshots();
    if (!store.power) return std::nullopt;
    return store.power->power_plan;
  }

  // Must stay declared before `appdata_`, whose initializer reads this path. Destruction runs in
  // reverse, so the environment override ends before the folder object does.
  testing::TempDir data_;
  testing::ScopedEnv appdata_{"APPDATA", path_to_utf8(data_.path())};
};

TEST_F(PowerGroup, ApplyThenRestoreLeavesTheMachineAsItWas) {
  struct Row {
    const char* machine;
    bool elevated;
  };
  const Row rows[] = {{"desktop", true}, {"desktop", false}, {"laptop", true}, {"laptop", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.machine) + (row.elevated ? " elevated" : " not elevated"));
    // Without this the third row would still get the desktop answer of the first two, and the
    // laptop would be given "Tarvex Desktop".
    forget_battery_answer();
    const bool laptop = std::string_view(row.machine) == "laptop";
    SimHost host = laptop ? SimHost::laptop() : SimHost::desktop();
    host.set_elevated(row.elevated);
    const MachineState before = host.state();

    // True for the rows without rights as well: the result does not tell whether a plan was made,
    // so the checks below look at the machine itself.
    EXPECT_TRUE(apply_group(host, "power", {}));
    const auto plan = scheme_named(host, laptop ? "Tarvex Laptop" : "Tarvex Desktop");
    if (row.elevated) {
      ASSERT_TRUE(plan);
      EXPECT_EQ(host.active_power_scheme(), plan->guid);
      EXPECT_EQ(stored_plan(), k_balanced_scheme);
    } else {
      // The group needs administrator rights: its hooks do not run.
      EXPECT_FALSE(plan);
      EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
      EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
    }

    // In the rows without rights nothing was stored, so this also checks that a restore with no
    // snapshot changes nothing.
    restore_group(host, "power");
    EXPECT_EQ(host.active_power_scheme(), k_balanced_scheme);
    EXPECT_FALSE(scheme_named(host, "Tarvex Laptop"));
    EXPECT_FALSE(scheme_named(host, "Tarvex Desktop"));
    EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
    // The plan's settings went with the plan; only keys above them that the
    // writes created stay, empty.
    const MachineState after = without_created_empty_keys(host.state(), before);
    EXPECT_EQ(after, before) << state_difference(before, after);
  }
}

TEST_F(PowerGroup, DesktopEndsOnItsOwnPlanWithItsSettings) {
  SimHost host = SimHost::desktop();
  ASSERT_TRUE(apply_group(host, "power", {}));
  const auto plan = scheme_named(host, "Tarvex Desktop");
  ASSERT_TRUE(plan);
  EXPECT_EQ(host.active_power_scheme(), plan->guid);
  // Settings live under a key built from the plan's own guid, so they are looked up with the guid
  // found by name. Each row has separate values for mains and battery, and both are written even
  // on a desktop.
  for (const auto& row : DESKTOP_POWER_SETTINGS) {
    const std::string key = power_setting_key(plan->guid, row);
    EXPECT_EQ(host.reg_read(Hive::Hklm, key, "ACSettingIndex"), RegValue::dword(row.ac)) << key;
    EXPECT_EQ(host.reg_read(Hive::Hklm, key, "DCSettingIndex"), RegValue::dword(row.dc)) << key;
  }
  // The settings are not recorded: the plan goes away on restore.
  const GroupSnapshot store = load_snapshots();
  ASSERT_TRUE(store.power);
  // Compares the whole snapshot, not just the plan, so any additional recorded entry fails the
  // test.
  EXPECT_EQ(*store.power, (Snapshot{{}, std::string(k_balanced_scheme), {}, {}, {}, std::nullopt}));
}

// Power saver is active at the first apply and gets saved. The switch to balanced afterwards
// stands for a change by the user: the second apply must activate the same plan again without
// replacing the saved power saver by balanced.
TEST_F(PowerGroup, SecondApplyKeepsTheFirstSavedScheme) {
  SimHost host = SimHost::desktop();
  ASSERT_TRUE(host.set_active_power_scheme(k_power_saver));
  ASSERT_TRUE(apply_group(host, "power", {}));
  const auto plan = scheme_named(host, "Tarvex Desktop");
  ASSERT_TRUE(plan);
  ASSERT_TRUE(host.set_active_power_scheme(k_balanced_scheme));
  ASSERT_TRUE(apply_group(host, "power", {}));

  // Counts plans of either kind; exactly one shows that the second apply reused the first plan
  // instead of copying again.
  std::size_t own = 0;
  for (const auto& scheme : host.power_schemes()) own += is_own_power_plan(scheme.name) ? 1 : 0;
  EXPECT_EQ(own, 1u);
  EXPECT_EQ(host.active_power_scheme(), plan->guid);
  EXPECT_EQ(stored_plan(), k_power_saver);

  restore_group(host, "power");
  EXPECT_EQ(host.active_power_scheme(), k_power_saver);
  EXPECT_FALSE(scheme_named(host, "Tarvex Desktop"));
}

// A failed copy or rename does not fail the group: the apply still succeeds and activates the
// built-in base scheme itself, balanced on a laptop and high performance on a desktop.
TEST_F(PowerGroup, FailedCopyOrNameLeavesNoStrayPlan) {
  for (const char* failing : {"duplicate_power_scheme", "rename_power_scheme"}) {
    for (const bool laptop : {false, true}) {
      SCOPED_TRACE(std::string(failing) + (laptop ? " laptop" : " desktop"));
      forget_battery_answer();
      SimHost host = laptop ? SimHost::laptop() : SimHost::desktop();
      const MachineState before = host.state();
      const auto schemes = host.power_schemes();
      host.set_failing(failing, true);
      ASSERT_TRUE(apply_group(host, "power", {}));
      // In the rename case a copy already exists when the failure comes, so an unchanged list
      // means it was deleted again.
      EXPECT_EQ(host.power_schemes(), schemes);
      EXPECT_EQ(host.active_power_scheme(), laptop ? k_balanced_scheme : k_high_performance_scheme);
      EXPECT_EQ(stored_plan(), k_balanced_scheme);

      restore_group(host, "power");
      host.set_failing(failing, false);
      // Compared directly, with no allowance for empty keys: without a finished plan no settings
      // keys may be left either.
      EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
    }
  }
}

// The program dies as it is about to name its copy of the built-in scheme:
// the machine and the snapshot file stay as the kill left them.
struct Killed {};
class DyingAtRename : public testing::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  // Never forwards the rename, so the copy keeps its built-in name. The snapshot file is read at
  // this very moment, which shows what a later start would find on disk. The throw ends the apply,
  // and `apply_group` reports false.
  bool rename_power_scheme(std::string_view guid, std::string_view) override {
    copy = std::string(guid);
    const GroupSnapshot store = load_snapshots();
    recorded = store.power ? store.power->power_copy : std::nullopt;
    throw Killed{};
  }
  std::optional<std::string> copy;
  std::optional<std::string> recorded;
};

TEST_F(PowerGroup, CopyLeftUnnamedByAKillGoesAtTheNextStart) {
  struct Row {
    const char* next_start;
    bool power_still_on;
    bool elevated;
  };
  const Row rows[] = {{"reverts the group", false, true},
                      {"reverts the group without rights", false, false},
                      {"applies the group again", true, true}};
  for (const bool laptop : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.next_start) + (laptop ? ", laptop" : ", desktop"));
      forget_battery_answer();
      // An expectation that fails in one row does not stop the loop, so a file left over from it
      // must not reach the next row. Removing a file that does not exist is no error.
      std::filesystem::remove(snapshot_path());
      SimHost host = laptop ? SimHost::laptop() : SimHost::desktop();
      const MachineState before = host.state();
      const std::size_t schemes = host.power_schemes().size();
      DyingAtRename dying(host);
      EXPECT_FALSE(apply_group(dying, "power", {}));
      // Has to come before the comparison: two empty optionals are equal, so a rename that was
      // never reached would pass it.
      ASSERT_TRUE(dying.copy);
      // On disk before the copy is named.
      EXPECT_EQ(dying.recorded, dying.copy);

      host.set_elevated(row.elevated);
      if (row.power_still_on) {
        ASSERT_TRUE(apply_group(host, "power", {}));
        // The copy of the killed run became the plan: no second copy.
        const auto plan = scheme_named(host, laptop ? "Tarvex Laptop" : "Tarvex Desktop");
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->guid, *dying.copy);
        EXPECT_EQ(host.power_schemes().size(), schemes + 1);
        ASSERT_TRUE(load_snapshots().power);
        // Once the copy has its name the separate record is dropped.
        EXPECT_EQ(load_snapshots().power->power_copy, std::nullopt);
      }
      // The second row gets here without rights: unlike an apply, a revert of this group has to
      // finish its work all the same.
      restore_group(host, "power");
      // Back to the rights the host had when `before` was taken, so the comparison shows only what
      // the group did.
      host.set_elevated(true);
      const MachineState after = without_created_empty_keys(host.state(), before);
      EXPECT_EQ(after, before) << state_difference(before, after);
      EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
    }
  }
}

TEST_F(PowerGroup, RecordedCopyThatCannotGoYetStaysRecorded) {
  // The unnamed copy is active and nothing else can be made active, or
  // Windows refuses to delete it: the group stays stored with the copy and
  // the saved scheme, for a later restore to finish.
  for (const char* why : {"active", "delete refused"}) {
    SCOPED_TRACE(why);
    SimHost host = SimHost::desktop();
    const MachineState before = host.state();
    DyingAtRename dying(host);
    EXPECT_FALSE(apply_group(dying, "power", {}));
    ASSERT_TRUE(dying.copy);
    const bool active = std::string_view(why) == "active";
    if (active) {
      // Has to happen before the failure below is switched on, which would block this call too.
      ASSERT_TRUE(host.set_active_power_scheme(*dying.copy));
    }
    host.set_failing(active ? "set_active_power_scheme" : "delete_power_scheme", true);

    restore_group(host, "power");
    ASSERT_TRUE(load_snapshots().power);
    EXPECT_EQ(load_snapshots().power->power_copy, dying.copy);
    EXPECT_EQ(stored_plan(), k_balanced_scheme);
    // One more than at the start: the unnamed copy is still there.
    EXPECT_EQ(host.power_schemes().size(), before.machine().power_schemes.size() + 1);

    host.set_failing(active ? "set_active_power_scheme" : "delete_power_scheme", false);
    restore_group(host, "power");
    const MachineState after = without_created_empty_keys(host.state(), before);
    EXPECT_EQ(after, before) << state_difference(before, after);
    EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
  }
}

TEST_F(PowerGroup, RestoreWithTheSavedSchemeGoneFallsBackToBalanced) {
  SimHost host = SimHost::desktop();
  ASSERT_TRUE(host.set_active_power_scheme(k_power_saver));
  ASSERT_TRUE(apply_group(host, "power", {}));
  const auto plan = scheme_named(host, "Tarvex Desktop");
  ASSERT_TRUE(plan);
  // Edits the machine directly, as if the user had deleted the saved scheme while the group was
  // on.
  host.arrange([](SimMachine& machine) {
    std::erase_if(machine.power_schemes, [](const SimPowerScheme& s) { return s.guid == k_power_saver; });
  });
  // A plan of the other kind, left from another run, goes as well.
  host.add_power_scheme("11111111-2222-3333-4444-555555555555", "Tarvex Laptop");
  // Differs from the program's own name only in the case of one letter, so it counts as the user's
  // plan and must survive the restore.
  host.add_power_scheme("11111111-2222-3333-4444-666666666666", "Tarvex laptop");

  restore_group(host, "power");
  EXPECT_EQ(host.active_power_scheme(), k_balanced_scheme);
  std::vector<std::string> names;
  for (const auto& scheme : host.power_schemes()) names.push_back(scheme.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Balanced", "High performance", "Tarvex laptop"}));
  EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
}

TEST_F(PowerGroup, PlanStillActiveStaysUntilARestoreCanMoveOff) {
  SimHost host = SimHost::desktop();
  ASSERT_TRUE(apply_group(host, "power", {}));
  const auto plan = scheme_named(host, "Tarvex Desktop");
  ASSERT_TRUE(plan);
  // An own plan that is not active can be deleted even while switching fails, so this one goes at
  // the first restore and the active one stays.
  host.add_power_scheme("11111111-2222-3333-4444-555555555555", "Tarvex Laptop");
  host.set_failing("set_active_power_scheme", true);

  restore_group(host, "power");
  EXPECT_EQ(host.active_power_scheme(), plan->guid);
  EXPECT_TRUE(scheme_named(host, "Tarvex Desktop"));
  EXPECT_FALSE(scheme_named(host, "Tarvex Laptop"));
  // The saved scheme stays stored, so the next restore can still go back.
  EXPECT_EQ(stored_plan(), k_balanced_scheme);

  host.set_failing("set_active_power_scheme", false);
  restore_group(host, "power");
  EXPECT_EQ(host.active_power_scheme(), k_balanced_scheme);
  EXPECT_FALSE(scheme_named(host, "Tarvex Desktop"));
  EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
}

TEST_F(PowerGroup, OwnPlanActiveAtCaptureSavesTheBaseSchemeInstead) {
  // The program's plan is still active but its snapshot is gone (set aside as
  // unreadable, or the data folder lost).
  for (const bool laptop : {false, true}) {
    SCOPED_TRACE(laptop ? "laptop" : "desktop");
    forget_battery_answer();
    SimHost host = laptop ? SimHost::laptop() : SimHost::desktop();
    ASSERT_TRUE(apply_group(host, "power", {}));
    std::filesystem::remove(snapshot_path());

    ASSERT_TRUE(apply_group(host, "power", {}));
    // Saving the active plan would make the restore aim at a scheme it deletes. The base scheme is
    // stored instead, so the desktop ends on high performance although it began on balanced: that
    // first choice was lost with the file.
    const std::string_view base = laptop ? k_balanced_scheme : k_high_performance_scheme;
    EXPECT_EQ(stored_plan(), base);
    restore_group(host, "power");
    EXPECT_EQ(host.active_power_scheme(), base);
    EXPECT_FALSE(scheme_named(host, laptop ? "Tarvex Laptop" : "Tarvex Desktop"));
    EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
  }
}

// Power saver is really active, but the apply cannot read that, so it stores balanced rather than
// nothing.
TEST_F(PowerGroup, UnreadableActiveSchemeSavesBalanced) {
  SimHost host = SimHost::desktop();
  ASSERT_TRUE(host.set_active_power_scheme(k_power_saver));
  host.set_failing("active_power_scheme", true);
  ASSERT_TRUE(apply_group(host, "power", {}));
  host.set_failing("active_power_scheme", false);
  EXPECT_EQ(stored_plan(), k_balanced_scheme);
}

// Only a bare guid passes; the same guid in braces and a scheme's display name do not. Registry
// entries are refused even under the power schemes key, since this group never records any.
TEST_F(PowerGroup, OnlyValidSchemesAreRestoreTargets) {
  const std::string guid(k_balanced_scheme);
  const std::string braced = "{" + guid + "}";
  const std::string word = "Balanced";
  EXPECT_TRUE(power_may_restore(PowerPlanEntry{guid}));
  EXPECT_FALSE(power_may_restore(PowerPlanEntry{braced}));
  EXPECT_FALSE(power_may_restore(PowerPlanEntry{word}));
  const RegSnapshot reg{Hive::Hklm, std::string(k_power_schemes_key), "ACSettingIndex", std::nullopt};
  EXPECT_FALSE(power_may_restore(RegEntry{reg}));
}

}  // namespace
}  // namespace tarvex::engine
