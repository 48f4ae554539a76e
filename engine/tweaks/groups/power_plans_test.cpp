/*
 * Checks the making, reuse, naming, activation and removal of the program's power plan against
 * simulated desktops and laptops. Single host calls are made to fail by name, and the tests then
 * look at the outcome, the scheme list, the active scheme and what the recording journal still
 * holds. The recurring rule is that an unnamed copy must be on record before it is renamed and
 * must stay on record for as long as it exists unnamed. The battery answer is shared by the whole
 * process, so a test that switches machine kind has to forget it first.
 */
#include "engine/tweaks/groups/power_plans.hpp"

#include <gtest/gtest.h>

#include "engine/sim/sim_host.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/test_support/recording_journal.hpp"
#include "engine/tweaks/groups/group_texts.hpp"

namespace tarvex::engine {
namespace {

class PowerPlans : public ::testing::Test {
 protected:
  void SetUp() override { forget_battery_answer(); }
  void TearDown() override { forget_battery_answer(); }

  // Returns a list and not the first hit, so that tests can prove there is exactly one plan of
  // that name and no duplicate from a second run.
  static std::vector<PowerScheme> named(Host& host, std::string_view name) {
    std::vector<PowerScheme> found;
    for (const auto& scheme : host.power_schemes()) {
      if (scheme.name == name) found.push_back(scheme);
    }
    return found;
  }

  // Both values of every row of the table, as written into the plan.
  static void expect_settings(Host& host, std::string_view plan, const std::array<PowerSettingRow, 6>& table) {
    // Mains and battery are read separately, because a swap would go unnoticed wherever both hold
    // the same number.
    for (const auto& row : table) {
      const std::string key = power_setting_key(plan, row);
      EXPECT_EQ(host.reg_read(Hive::Hklm, key, "ACSettingIndex"), RegValue::dword(row.ac)) << key;
      EXPECT_EQ(host.reg_read(Hive::Hklm, key, "DCSettingIndex"), RegValue::dword(row.dc)) << key;
    }
  }

  testing::RecordingJournal journal_;
};

// The numbers are written out again instead of being taken from the tables, so an accidental edit
// or a reordering of either table fails here.
TEST_F(PowerPlans, SettingTablesHoldTheirValues) {
  struct Row {
    std::string_view setting;
    std::uint32_t desktop_ac, desktop_dc, laptop_ac, laptop_dc;
  };
  const Row rows[] = {
      {"be337238-0d82-4146-a960-4f3749d470c7", 2, 2, 1, 1},
      {"893dee8e-2bef-41e0-89c6-b55d0929964c", 100, 100, 5, 5},
      {"bc5038f7-23e0-4960-96da-33abaf5935ec", 100, 100, 100, 100},
      {"94d3a615-a899-4ac5-ae2b-e4d8f634367f", 1, 1, 0, 0},
      {"ee12f906-d277-404b-b6da-e5fa1a576df5", 0, 0, 1, 2},
      {"6738e2c4-e8a5-4a42-b16a-e040e769756e", 0, 0, 600, 300},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    const auto& d = DESKTOP_POWER_SETTINGS[i];
    const auto& l = LAPTOP_POWER_SETTINGS[i];
    EXPECT_EQ(d.setting, rows[i].setting);
    EXPECT_EQ(std::tie(d.ac, d.dc, l.ac, l.dc),
              std::tie(rows[i].desktop_ac, rows[i].desktop_dc, rows[i].laptop_ac, rows[i].laptop_dc))
        << i;
    // Equal views are what lets power_display_items build the dashboard from the desktop table for
    // both machine kinds.
    EXPECT_EQ(d.view(), l.view()) << i;
    EXPECT_EQ(std::tie(d.subgroup, d.setting), std::tie(l.subgroup, l.setting)) << i;
  }
  // The full path is spelled out to pin the order scheme, subgroup, setting and the single
  // backslash between the parts.
  EXPECT_EQ(power_setting_key("5a1c0000-0000-4000-8000-000000000001", DESKTOP_POWER_SETTINGS[4]),
            "SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes\\5a1c0000-0000-4000-8000-000000000001"
            "\\501a4d13-42af-4429-9fd1-a8218c268e20\\ee12f906-d277-404b-b6da-e5fa1a576df5");
}

TEST_F(PowerPlans, DesktopGetsItsOwnPlanOnce) {
  SimHost host = SimHost::desktop();
  const auto first = ensure_own_power_plan(host, journal_);
  ASSERT_EQ(first.kind, PowerPlanOutcomeKind::OwnPlanActive);
  EXPECT_FALSE(first.laptop);
  EXPECT_FALSE(first.message);
  const auto plans = named(host, "Tarvex Desktop");
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(first.plan, plans[0].guid);
  EXPECT_EQ(host.active_power_scheme(), plans[0].guid);
  expect_settings(host, plans[0].guid, DESKTOP_POWER_SETTINGS);

  // A second run reuses the plan by name and writes its settings again.
  const std::string key = power_setting_key(plans[0].guid, DESKTOP_POWER_SETTINGS[1]);
  // Two things are disturbed before the second run: the AC value of row 1 goes from 100 to 50, and
  // Balanced becomes active. The run has to undo both without making another plan.
  ASSERT_TRUE(host.reg_write(Hive::Hklm, key, "ACSettingIndex", RegValue::dword(50)));
  ASSERT_TRUE(host.set_active_power_scheme(k_balanced_scheme));
  const auto second = ensure_own_power_plan(host, journal_);
  // Compares whole outcomes, so the GUID has to be the same one too, which shows that the plan was
  // reused and not replaced.
  EXPECT_EQ(second, first);
  EXPECT_EQ(named(host, "Tarvex Desktop").size(), 1u);
  expect_settings(host, plans[0].guid, DESKTOP_POWER_SETTINGS);
}

TEST_F(PowerPlans, LaptopCopiesBalanced) {
  SimHost host = SimHost::laptop();
  // A desktop plan left on a laptop is not this machine's and is not reused;
  // names that differ by case or a blank are no program plans at all.
  host.add_power_scheme("11111111-2222-3333-4444-555555555555", "Tarvex Desktop");
  // Lookup by name is exact, so neither this scheme nor the one with the trailing blank may be
  // taken for the laptop plan. A new copy must appear next to them.
  host.add_power_scheme("11111111-2222-3333-4444-666666666666", "tarvex laptop");
  host.add_power_scheme("11111111-2222-3333-4444-777777777777", "Tarvex Laptop ");
  const auto outcome = ensure_own_power_plan(host, journal_);
  ASSERT_EQ(outcome.kind, PowerPlanOutcomeKind::OwnPlanActive);
  EXPECT_TRUE(outcome.laptop);
  const auto plans = named(host, "Tarvex Laptop");
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(outcome.plan, plans[0].guid);
  EXPECT_EQ(host.active_power_scheme(), plans[0].guid);
  expect_settings(host, plans[0].guid, LAPTOP_POWER_SETTINGS);
  // Row 4 has different laptop values for mains (1) and battery (2), so reading 2 here shows that
  // the battery value reached the right name.
  const std::string pcie = power_setting_key(plans[0].guid, LAPTOP_POWER_SETTINGS[4]);
  EXPECT_EQ(host.reg_read(Hive::Hklm, pcie, "DCSettingIndex"), RegValue::dword(2));
}

TEST_F(PowerPlans, BatteryAnswerIsKept) {
  SimHost laptop = SimHost::laptop();
  EXPECT_TRUE(machine_has_battery(laptop));
  SimHost desktop = SimHost::desktop();
  // The desktop has no battery, yet the answer is true: the laptop was asked first and its answer
  // is kept until it is forgotten.
  EXPECT_TRUE(machine_has_battery(desktop));
  forget_battery_answer();
  EXPECT_FALSE(machine_has_battery(desktop));
}

TEST_F(PowerPlans, FailedCopyFallsBackToBuiltIn) {
  SimHost host = SimHost::desktop();
  const auto before = host.power_schemes();
  host.set_failing("duplicate_power_scheme", true);
  const auto outcome = ensure_own_power_plan(host, journal_);
  // The message carries the base scheme's GUID, not a readable name, because the clone message is
  // filled from base_scheme.
  EXPECT_EQ(outcome, (PowerPlanOutcome{std::string(k_high_performance_scheme),
                                       "could not clone the built-in 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c plan",
                                       false, PowerPlanOutcomeKind::BuiltInActive}));
  // A failed clone must leave nothing behind; what changes is the active scheme, not the list.
  EXPECT_EQ(host.power_schemes(), before);
  EXPECT_EQ(host.active_power_scheme(), k_high_performance_scheme);

  // With cloning still failing, both attempts in fall_back are now refused too, so the outcome has
  // a kind of NoneActive and no plan.
  host.set_failing("set_active_power_scheme", true);
  EXPECT_EQ(ensure_own_power_plan(host, journal_).kind, PowerPlanOutcomeKind::NoneActive);
  EXPECT_FALSE(ensure_own_power_plan(host, journal_).plan);
}

TEST_F(PowerPlans, FailedRenameLeavesNoStrayCopy) {
  // Each host is a copy that the loop may alter. The battery answer is dropped on each round,
  // since otherwise the laptop would be handled as a desktop.
  for (SimHost host : {SimHost::desktop(), SimHost::laptop()}) {
    forget_battery_answer();
    const auto before = host.power_schemes();
    host.set_failing("rename_power_scheme", true);
    const auto outcome = ensure_own_power_plan(host, journal_);
    // The clone made before the refused rename has to be deleted again, so the list is back to
    // what it was.
    EXPECT_EQ(host.power_schemes(), before);
    ASSERT_TRUE(outcome.message);
    EXPECT_EQ(*outcome.message, outcome.laptop ? "could not name the Laptop copy" : "could not name the Desktop copy");
    EXPECT_EQ(outcome.kind, PowerPlanOutcomeKind::BuiltInActive);
    const std::string_view base = outcome.laptop ? k_balanced_scheme : k_high_performance_scheme;
    EXPECT_EQ(outcome.plan, base);
    EXPECT_EQ(host.active_power_scheme(), base);
  }
}

// What the journal holds when the copy is named, and after.
class WatchingRename : public testing::ForwardingHost {
 public:
  // Keeps a reference to the journal, so the journal must outlive this host; in the test it is
  // declared first.
  WatchingRename(Host& inner, const testing::RecordingJournal& journal) : ForwardingHost(inner), journal_(journal) {}
  bool rename_power_scheme(std::string_view guid, std::string_view name) override {
    // Read before the call is passed on, because ensure_own_power_plan drops the record as soon as
    // a rename has succeeded. The GUID is noted even when the inner host then refuses.
    recorded_at_rename = journal_.snapshot.power_copy;
    renamed = std::string(guid);
    return inner_.rename_power_scheme(guid, name);
  }
  std::optional<std::string> recorded_at_rename;
  std::optional<std::string> renamed;

 private:
  const testing::RecordingJournal& journal_;
};

TEST_F(PowerPlans, CopyIsRecordedUntilItIsNamedOrGone) {
  // Each row sets which steps are refused and what must be left over afterwards, in the scheme
  // list and in the journal alike.
  struct Row {
    const char* what;
    bool refuse_record, fail_rename, fail_delete;
    const char* message;     // nothing: the plan is active
    bool copy_kept;          // an unnamed copy stays, and so does its record
  };
  const Row rows[] = {
      {"named", false, false, false, nullptr, false},
      {"record refused", true, false, false, "could not record the Desktop copy", false},
      {"rename refused", false, true, false, "could not name the Desktop copy", false},
      {"rename and delete refused", false, true, true, "could not name the Desktop copy", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SimHost host = SimHost::desktop();
    const auto before = host.power_schemes();
    testing::RecordingJournal journal;
    journal.refuse = row.refuse_record;
    // The wrapper passes calls on to host, so failures set on host below also take effect through
    // it.
    WatchingRename watching(host, journal);
    host.set_failing("rename_power_scheme", row.fail_rename);
    host.set_failing("delete_power_scheme", row.fail_delete);

    const PowerPlanOutcome outcome = ensure_own_power_plan(watching, journal);
    EXPECT_EQ(outcome.message, row.message ? std::optional<std::string>(row.message) : std::nullopt);
    if (!row.refuse_record) {
      ASSERT_TRUE(watching.renamed);
      // Both hold the copy's GUID, which proves that the record was in place at the moment of
      // naming and not written afterwards.
      EXPECT_EQ(watching.recorded_at_rename, watching.renamed);
    } else {
      EXPECT_FALSE(watching.renamed);  // nothing is named that is not on record
    }
    // The record must be empty after success, after a refused record and after a clean delete. It
    // keeps the GUID only in the last row, where rename and delete both fail.
    EXPECT_EQ(journal.snapshot.power_copy, row.copy_kept ? watching.renamed : std::nullopt);
    // One more scheme is expected either as the finished plan (no message) or as the copy that
    // could not be deleted. In the two middle rows the copy is gone and the count is unchanged.
    const std::size_t extra = row.message == nullptr || row.copy_kept ? 1 : 0;
    EXPECT_EQ(host.power_schemes().size(), before.size() + extra);
  }
}

TEST_F(PowerPlans, RecordedCopyIsNamedInsteadOfANewOne) {
  SimHost host = SimHost::desktop();
  // Stands for a run that ended between cloning and naming: the copy exists but does not bear the
  // plan's name.
  const auto left = host.duplicate_power_scheme(k_high_performance_scheme);
  ASSERT_TRUE(left);
  const std::size_t schemes = host.power_schemes().size();
  // The function decides by its argument; the journal is filled as well so that the check below
  // can see the record being cleared.
  journal_.snapshot.power_copy = left;

  const PowerPlanOutcome outcome = ensure_own_power_plan(host, journal_, left);
  EXPECT_EQ(outcome.plan, left);
  EXPECT_EQ(named(host, "Tarvex Desktop").size(), 1u);
  // The count was taken with the leftover copy already in the list, so an equal count means no
  // second clone was made.
  EXPECT_EQ(host.power_schemes().size(), schemes);
  EXPECT_EQ(journal_.snapshot.power_copy, std::nullopt);
  expect_settings(host, *left, DESKTOP_POWER_SETTINGS);

  // A record of a copy that is gone makes a new copy.
  forget_battery_answer();
  SimHost fresh = SimHost::desktop();
  // This GUID is not listed on the fresh machine, so the record is passed over and the plan gets a
  // GUID of its own.
  const PowerPlanOutcome made = ensure_own_power_plan(fresh, journal_, "5a1c0000-0000-4000-8000-0000000000ff");
  EXPECT_EQ(made.kind, PowerPlanOutcomeKind::OwnPlanActive);
  EXPECT_NE(made.plan, "5a1c0000-0000-4000-8000-0000000000ff");
  EXPECT_EQ(named(fresh, "Tarvex Desktop").size(), 1u);
}

TEST_F(PowerPlans, UnnamedCopyIsRemovedOnlyWhileItIsOne) {
  struct Row {
    const char* what;
    bool gone;       // answer
    bool remains;    // the scheme is still listed after
  };
  // The first column is the returned answer and the second is whether the scheme is still listed.
  // The two are not opposites: a copy that was named as the plan answers true and yet remains,
  // since it is no longer an unnamed copy.
  const Row rows[] = {
      {"unnamed", true, false},   {"missing", true, false},      {"named as the plan", true, true},
      {"active", false, true},    {"delete refused", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SimHost host = SimHost::desktop();
    const std::string what = row.what;
    std::string copy = "5a1c0000-0000-4000-8000-0000000000ff";
    // The missing case keeps the made-up GUID; the other cases work on a real clone.
    if (what != "missing") copy = *host.duplicate_power_scheme(k_high_performance_scheme);
    if (what == "named as the plan") {
      ASSERT_TRUE(host.rename_power_scheme(copy, "Tarvex Desktop"));
    }
    if (what == "active") {
      ASSERT_TRUE(host.set_active_power_scheme(copy));
    }
    // Set after the preparation, and it affects just the delete, so the last row gets past the
    // name and active checks and is refused by the host itself.
    host.set_failing("delete_power_scheme", what == "delete refused");

    EXPECT_EQ(remove_unnamed_power_copy(host, copy), row.gone);
    bool listed = false;
    for (const auto& scheme : host.power_schemes()) listed |= scheme.guid == copy;
    EXPECT_EQ(listed, row.remains);
  }
}

TEST_F(PowerPlans, PlanThatCannotBeActivatedStaysWithItsSettings) {
  SimHost host = SimHost::desktop();
  // Refuses the fallback schemes along with the plan, so nothing can be made active and the
  // outcome names no plan.
  host.set_failing("set_active_power_scheme", true);
  const auto outcome = ensure_own_power_plan(host, journal_);
  EXPECT_EQ(outcome, (PowerPlanOutcome{std::nullopt, "the Tarvex Desktop plan could not be made active", false,
                                       PowerPlanOutcomeKind::NoneActive}));
  const auto plans = named(host, "Tarvex Desktop");
  // Failed activation does not remove the plan: it stays under its name with its settings written,
  // ready to be found by a later run.
  ASSERT_EQ(plans.size(), 1u);
  expect_settings(host, plans[0].guid, DESKTOP_POWER_SETTINGS);
  EXPECT_EQ(host.active_power_scheme(), k_balanced_scheme);
}

TEST_F(PowerPlans, OwnPlanNamesAndActivation) {
  struct Row {
    std::string_view name;
    bool own;
  };
  // Case, leading or trailing blanks and a partial name each disqualify. That matters because
  // restore deletes schemes by this test, so a near match must not count.
  const Row rows[] = {{"Tarvex Desktop", true}, {"Tarvex Laptop", true},   {"tarvex desktop", false},
                      {"Tarvex Laptop ", false}, {" Tarvex Laptop", false}, {"Tarvex", false},
                      {"", false},               {"Balanced", false}};
  for (const auto& row : rows) EXPECT_EQ(is_own_power_plan(row.name), row.own) << row.name;

  SimHost host = SimHost::desktop();
  // The three refusals differ: a GUID in braces, plain words, and a well-formed GUID that belongs
  // to no scheme. The active scheme must be Balanced after all three.
  EXPECT_FALSE(activate_power_scheme(host, "{8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c}"));
  EXPECT_FALSE(activate_power_scheme(host, "high performance"));
  EXPECT_FALSE(activate_power_scheme(host, "00000000-0000-0000-0000-000000000001"));
  EXPECT_EQ(host.active_power_scheme(), k_balanced_scheme);
  // Upper case and surrounding blanks are accepted, and the active scheme still reads back in the
  // constant's lower-case form.
  EXPECT_TRUE(activate_power_scheme(host, " 8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C "));
  EXPECT_EQ(host.active_power_scheme(), k_high_performance_scheme);
  EXPECT_EQ(power_plans(host), host.power_schemes());
}

TEST_F(PowerPlans, DisplayItemsAreTheSettingsThenThePlan) {
  const auto items = power_display_items();
  ASSERT_EQ(items.size(), 7u);
  // The first six items must follow the table's order; the seventh describes the plan itself and
  // has no setting behind it.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(items[i], DESKTOP_POWER_SETTINGS[i].view());
  EXPECT_EQ(items[6].title_fa, std::string_view("ساخت طرح برق اختصاصی Tarvex"));
  EXPECT_EQ(items[6].section, "plan");
  EXPECT_EQ(items[6].section_title, std::string_view("طرح برق"));
  EXPECT_EQ(items[6].impact, Impact::Moderate);
}

}  // namespace
}  // namespace tarvex::engine
