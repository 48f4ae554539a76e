/*
 * Checks the dashboard record and its JSON against a simulated host and state files written by
 * each test. A typical test sets up the host or stores preferences, builds a record through
 * context_, and compares single rows or whole JSON fragments. Group lookups rely on GroupId values
 * matching the record's order, which one test checks against the group table. The last tests cover
 * behaviour over time: a device profile warmed on a worker thread is reused, and a state file that
 * cannot be read turns the build into an error until it is released.
 */
#include "apps/desktop/src/dashboard/dashboard_status.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "apps/desktop/src/dashboard/dashboard_texts.hpp"
#include "engine/games/profile_book.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/test_support/app_fixture.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::app {
namespace {

using engine::GroupId;

class DashboardStatusTest : public testing::AppFixture {
 protected:
  // Uses the enum value as an index, which holds only while GroupId values follow k_all_groups.
  // The reference points into status, so callers keep the record in a local variable for as long
  // as they use the row.
  const DashboardGroup& row(const DashboardStatus& status, GroupId id) {
    return status.groups[static_cast<std::size_t>(id)];
  }
  // Saves a fresh GroupPrefs, so a second call would not add to the first: only the last group
  // would be switched on. The assertion returns from this helper alone, and the test body goes on
  // after a failure.
  void switch_on(GroupId id) {
    GroupPrefs prefs;
    prefs[id] = true;
    ASSERT_TRUE(save_group_prefs(prefs).ok());
  }
};

// Each row gives the inputs (rights, stored switch, failed ids) and the expected state. The first
// has a group that both lacks rights and failed, and expects the administrator reason. The row
// with "Timer" and "nothing" shows that failed ids must match exactly: neither names a group, so
// the timer stays on and unlocked.
TEST_F(DashboardStatusTest, GroupRowsShowAdministratorRightsFirstThenFailures) {
  struct Row {
    GroupId id;
    bool elevated;
    bool flag;
    std::vector<std::string> failed;
    bool on, locked, needs_admin;
    const char* reason;
  };
  const Row rows[] = {
      {GroupId::power, false, true, {"power"}, false, true, true, dashboard_texts::needs_admin_reason},
      {GroupId::power, false, false, {}, false, true, true, dashboard_texts::needs_admin_reason},
      {GroupId::power, true, true, {}, true, false, false, nullptr},
      {GroupId::power, true, true, {"power"}, false, true, false, dashboard_texts::group_failed_reason},
      {GroupId::timer, false, true, {"timer"}, false, true, false, dashboard_texts::timer_failed_reason},
      {GroupId::timer, false, true, {"Timer", "nothing"}, true, false, false, nullptr},
      {GroupId::timer, true, false, {}, false, false, false, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(engine::group_id_text(r.id)) + (r.elevated ? " elevated" : " not elevated"));
    set_elevated(r.elevated);
    GroupPrefs prefs;
    prefs[r.id] = r.flag;
    ASSERT_TRUE(save_group_prefs(prefs).ok());
    const DashboardStatus status = build_dashboard_status(context_, r.failed).value();
    const DashboardGroup& group = row(status, r.id);
    EXPECT_EQ(status.elevated, r.elevated);
    EXPECT_EQ(group.on, r.on);
    EXPECT_EQ(group.locked, r.locked);
    EXPECT_EQ(group.needs_admin, r.needs_admin);
    // A null reason in the table stands for no reason at all, so it is turned into nullopt;
    // building a std::string from a null pointer is not allowed.
    EXPECT_EQ(group.reason, r.reason ? std::optional<std::string>(r.reason) : std::nullopt);
  }
}

// Also backs the row helper: if the order of the record and the table drifted apart, lookups by
// GroupId would return the wrong group.
TEST_F(DashboardStatusTest, AllGroupsInTableOrder) {
  const DashboardStatus status = build_dashboard_status(context_).value();
  ASSERT_EQ(status.groups.size(), engine::k_group_count);
  for (std::size_t i = 0; i < engine::k_group_count; ++i) {
    EXPECT_EQ(status.groups[i].id, engine::group_id_text(engine::k_all_groups[i]));
  }
  EXPECT_FALSE(status.restore_warning);
}

TEST_F(DashboardStatusTest, TimerChoiceDefaultsToHalfMillisecond) {
  EXPECT_EQ(build_dashboard_status(context_).value().timer, "0.5ms");
  // The file is readable JSON but the choice is in the wrong case, so it is not recognised. The
  // build still succeeds and reports the default, unlike a file that cannot be read at all.
  put("timer.json", R"({"choice":"1MS"})");
  EXPECT_EQ(build_dashboard_status(context_).value().timer, "0.5ms");
  ASSERT_TRUE(save_timer_pref(engine::TimerChoice::Default).ok());
  const DashboardStatus status = build_dashboard_status(context_).value();
  EXPECT_EQ(status.timer, "default");
  ASSERT_EQ(status.timer_options.size(), 3u);
  EXPECT_EQ(status.timer_options[0].key, "default");
  EXPECT_EQ(status.timer_options[1].key, "1ms");
  EXPECT_EQ(status.timer_options[2].key, "0.5ms");
  EXPECT_EQ(status.timer_options[2].title, dashboard_texts::timer_half_ms_title);
}

TEST_F(DashboardStatusTest, ActivePowerPlanComesFirst) {
  host_.set_active_power_scheme("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c");
  DashboardStatus status = build_dashboard_status(context_).value();
  ASSERT_EQ(status.power_plans.size(), 3u);
  // The active plan moves to the front while Power saver and Balanced keep their order relative to
  // each other.
  EXPECT_EQ(status.power_plans[0].name, "High performance");
  EXPECT_TRUE(status.power_plans[0].active);
  EXPECT_EQ(status.power_plans[1].name, "Power saver");
  EXPECT_EQ(status.power_plans[2].name, "Balanced");
  EXPECT_FALSE(status.power_plans[1].active || status.power_plans[2].active);
  EXPECT_EQ(status.power_plan, "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c");

  // With the active scheme unreadable nothing is moved or marked, so the plans appear in the order
  // they are listed, starting with Power saver. The record is still built: this failure is not an
  // error.
  host_.set_failing("active_power_scheme", true);
  status = build_dashboard_status(context_).value();
  EXPECT_EQ(status.power_plan, "");
  ASSERT_EQ(status.power_plans.size(), 3u);
  EXPECT_EQ(status.power_plans[0].name, "Power saver");
  for (const auto& plan : status.power_plans) EXPECT_FALSE(plan.active);
}

TEST_F(DashboardStatusTest, OwnPowerPlanIsMarked) {
  host_.add_power_scheme("11111111-2222-3333-4444-555555555555", "Tarvex Desktop");
  const DashboardStatus status = build_dashboard_status(context_).value();
  ASSERT_EQ(status.power_plans.size(), 4u);
  // The added plan is not active, so it stays at the end, while the front holds one that is not
  // the program's own.
  EXPECT_TRUE(status.power_plans.back().own);
  EXPECT_FALSE(status.power_plans.front().own);
}

TEST_F(DashboardStatusTest, SwitchedOffTweakIsOffWhateverTheGroup) {
  const std::vector<engine::RegTweak> items = engine::gathered_items("game_mode");
  ASSERT_FALSE(items.empty());
  // Takes a real key from the group's first registry item, so the stored entry matches a tweak the
  // record lists.
  const std::string key = engine::tweak_key(items.front().hive, items.front().path, items.front().name);
  put("tweaks-off.json", json::write_compact(json::Json{{"game_mode", json::Json::array({key})}}));
  const DashboardStatus status = build_dashboard_status(context_).value();
  const DashboardGroup& group = row(status, GroupId::game_mode);
  EXPECT_FALSE(group.on);
  ASSERT_FALSE(group.tweaks.empty());
  bool keyless_seen = false;
  for (const DashboardTweak& tweak : group.tweaks) {
    keyless_seen = keyless_seen || !tweak.key;
    // Comparing an empty optional with a string gives unequal, so keyless tweaks are expected to
    // be on; only rows carrying the stored key are expected to be off.
    EXPECT_EQ(tweak.on, tweak.key != key) << tweak.title;
  }
  EXPECT_TRUE(keyless_seen) << "the game's own priority has no key and is always on";
}

// No preference file is written, and the missing selection counts as everything selected, not as
// nothing. Both lists follow the same order, so index 5 is Steam.
TEST_F(DashboardStatusTest, NoStoredAppsSelectionSelectsAllSix) {
  const DashboardStatus status = build_dashboard_status(context_).value();
  EXPECT_EQ(status.apps_selection,
            (std::vector<std::string>{"discord", "chrome", "edge", "brave", "firefox", "steam"}));
  ASSERT_EQ(status.apps_known.size(), 6u);
  for (const KnownApp& app : status.apps_known) EXPECT_TRUE(app.selected) << app.id;
  EXPECT_EQ(status.apps_known[5].setting, "hardware acceleration in its web views");
}

TEST_F(DashboardStatusTest, SystemSummaryAndRecommendedRowsFollowTheProfile) {
  const DashboardStatus status = build_dashboard_status(context_).value();
  // Read straight from the host and not through the context, which gives the expected values a
  // source apart from the record under test.
  const engine::DeviceProfile profile = engine::read_device_profile(host_);
  EXPECT_EQ(status.system.lines, engine::hardware_summary_lines(profile));
  EXPECT_EQ(status.system.recommendations, engine::device_recommendations(profile));
  EXPECT_EQ(status.system.recommended_groups, engine::recommended_groups(profile));
  ASSERT_FALSE(status.system.recommended_groups.empty());
  for (const DashboardGroup& group : status.groups) {
    const auto& recommended = status.system.recommended_groups;
    EXPECT_EQ(group.recommended, std::find(recommended.begin(), recommended.end(), group.id) != recommended.end())
        << group.id;
  }
  const json::Json document = dashboard_status_json(status);
  const json::Json& first = document["system"]["recommendations"][0];
  std::vector<std::string> keys;
  for (const auto& item : first.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "group", "title", "reason", "recommended"}));
  EXPECT_EQ(first["id"], "islc-thresholds");
  keys.clear();
  for (const auto& item : document["system"]["lines"][0].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"label", "value"}));
}

TEST_F(DashboardStatusTest, UnknownOnlyWhenTheProfileHoldsNothing) {
  struct Row {
    bool battery;
    bool unknown;
  };
  for (const Row& r : {Row{false, true}, Row{true, false}}) {
    engine::SimHost bare = engine::SimHost::desktop();
    // Makes the processor, memory, disk and registry reads fail, leaving the battery as the one
    // fact that can differ between the two rows.
    for (const char* operation : {"cpu_info", "total_memory_mb", "physical_disks", "reg_subkeys", "reg_read"}) {
      bare.set_failing(operation, true);
    }
    bare.set_battery(r.battery);
    // Needs its own context over the bare host; context_ would answer from the fixture's host,
    // whose profile is known, as the last check shows.
    AppContext context(bare, timer_, memory_, restore_points_, lighting_);
    EXPECT_EQ(build_dashboard_status(context).value().system.unknown, r.unknown) << r.battery;
  }
  EXPECT_FALSE(build_dashboard_status(context_).value().system.unknown);
}

TEST_F(DashboardStatusTest, JsonKeepsFieldOrderAndWritesNulls) {
  switch_on(GroupId::timer);
  // Timer is switched on and islc is reported as failed, so groups 0 and 1 cover an open row with
  // a null reason and a locked row with a text.
  const json::Json document = dashboard_status_json(build_dashboard_status(context_, {"islc"}).value());
  std::vector<std::string> keys;
  for (const auto& item : document.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"elevated", "groups", "system", "restore_warning", "timer", "timer_options",
                                            "apps_selection", "apps_known", "power_plans", "power_plan"}));
  EXPECT_TRUE(document["restore_warning"].is_null());

  const std::string timer = json::write_compact(document["groups"][0]);
  // Only the part before the tweaks array is compared, which is why the expected text has no
  // closing brace.
  EXPECT_EQ(timer.substr(0, timer.find(",\"tweaks\"")),
            R"({"id":"timer","on":true,"locked":false,"needs_admin":false,"reason":null)");
  const std::string islc = json::write_compact(document["groups"][1]);
  EXPECT_EQ(islc.substr(0, islc.find(",\"tweaks\"")),
            std::string(R"({"id":"islc","on":false,"locked":true,"needs_admin":false,"reason":")") +
                dashboard_texts::group_failed_reason + "\"");
  keys.clear();
  for (const auto& item : document["groups"][1].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "on", "locked", "needs_admin", "reason", "tweaks", "recommended",
                                            "preset"}));
  // Checks the type and not the value, because the value depends on the device profile.
  EXPECT_TRUE(document["groups"][1]["recommended"].is_boolean());
  EXPECT_TRUE(document["groups"][1]["preset"].is_null());

  const json::Json& tweak = document["groups"][2]["tweaks"][0];
  keys.clear();
  for (const auto& item : tweak.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"title", "effect", "impact", "key", "on", "available", "note", "category",
                                            "category_label"}));
  EXPECT_TRUE(tweak["note"].is_null());

  keys.clear();
  for (const auto& item : document["system"].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"lines", "recommendations", "recommendedGroups", "unknown"}));
  // Comparing the compact text covers key order, value types and values in one step.
  EXPECT_EQ(json::write_compact(document["apps_known"][0]),
            R"({"id":"discord","label":"Discord","setting":"hardware acceleration","installed":false,"selected":true})");
  EXPECT_EQ(json::write_compact(document["power_plans"][0]),
            R"({"guid":"381b4222-f694-41f0-9685-ff5bb260df2e","name":"Balanced","active":true,"own":false})");
  EXPECT_EQ(json::write_compact(document["timer_options"][1]),
            std::string(R"({"key":"1ms","title":")") + dashboard_texts::timer_1ms_title + R"(","effect":")" +
                dashboard_texts::timer_1ms_effect + "\"}");
}

// Counts the host's hardware reads, which on Windows run WMI queries.
class CountingCpuHost : public tarvex::testing::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  std::optional<engine::CpuInfo> cpu_info() override {
    ++cpu_reads;
    return ForwardingHost::cpu_info();
  }
  // Atomic because the worker thread raises it during the warm-up and the test thread reads it.
  std::atomic<int> cpu_reads{0};
};

TEST_F(DashboardStatusTest, ProfileWarmedOnAWorkerIsNotReadAgain) {
  CountingCpuHost counting(host_);
  AppContext context(counting, timer_, memory_, restore_points_, lighting_);
  std::thread worker([&context] { warm_device_profile(context); });
  // Joining first makes the warm-up complete before the count is taken; otherwise a late read
  // could land after the snapshot.
  worker.join();
  const int after_warm_up = counting.cpu_reads;
  // Without at least one read here, the final comparison could pass as 0 against 0 and prove
  // nothing about reuse.
  EXPECT_GE(after_warm_up, 1);
  (void)build_dashboard_status(context);
  (void)build_dashboard_status(context);
  EXPECT_EQ(counting.cpu_reads, after_warm_up);
}

// Read as defaults, a file the record is built from would show the user's
// switches off, the timer at its default or switched-off tweaks on while the
// machine holds them: the record is refused with the read's error instead.
TEST_F(DashboardStatusTest, AFileTheRecordIsBuiltFromThatCannotBeReadIsAnsweredAsTheError) {
  // Stores a value in each file of k_dashboard_files, so that every one exists and can be held in
  // its turn.
  switch_on(GroupId::storage);
  ASSERT_TRUE(save_timer_pref(engine::TimerChoice::OneMs).ok());
  ASSERT_TRUE(save_apps_pref({"discord"}).ok());
  put("tweaks-off.json", R"({"storage":["hklm|a|b"]})");
  put("game-profiles.json", engine::profile_book_json({}));
  for (const engine::StateFile file : k_dashboard_files) {
    const std::string name(engine::state_file_name(file));
    // Declared outside the inner block because the result is checked after the file has been
    // released; the empty error is only a starting value.
    Result<DashboardStatus> status = Error{};
    {
      // Holds one file against reading for a single build. The block's end releases it, so the
      // next round fails because of its own file and the name in the message can be checked.
      const tarvex::testing::HeldFile held(engine::state_file_path(file), tarvex::testing::HeldFile::Against::reads);
      status = build_dashboard_status(context_);
    }
    // Stops the test here on an unexpected success, since the next line reads the error, which
    // only a failed result has.
    ASSERT_FALSE(status.ok()) << name;
    EXPECT_TRUE(status.error().starts_with(name + " could not be read: ")) << status.error();
  }
  // With all files released the same context builds again and shows the stored values, so the
  // refused builds left nothing behind that changes them.
  const Result<DashboardStatus> status = build_dashboard_status(context_);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_TRUE(row(*status, GroupId::storage).on);
  EXPECT_EQ(status->timer, "1ms");
}

}  // namespace
}  // namespace tarvex::app
