#include "apps/desktop/src/commands/tuning_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "apps/desktop/src/commands/group_switching.hpp"
#include "apps/desktop/src/commands/switching_texts.hpp"
#include "apps/desktop/src/dashboard/dashboard_texts.hpp"
#include "apps/desktop/src/store/apps_selection.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/store/tweaks_off.hpp"
#include "apps/desktop/src/test_support/app_fixture.hpp"
#include "apps/desktop/src/test_support/process_memory.hpp"
#include "apps/desktop/src/test_support/program_quit.hpp"
#include "apps/desktop/src/test_support/second_command.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/test_support/book_breaking_host.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/refused_saves.hpp"
#include "engine/tweaks/groups/group_table.hpp"
#include "engine/tweaks/groups/power_plans.hpp"
#include "engine/tweaks/groups/services.hpp"
#include "engine/tweaks/host/host_values.hpp"
#include "engine/tweaks/host/state_file_table.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::app {
namespace {

using engine::GroupId;
using engine::k_error_service_disabled;
using engine::RestorePointKind;

constexpr std::uint64_t k_today = static_cast<std::uint64_t>(testing::k_test_now / 86400);

class TuningCommands : public testing::AppFixture {
 protected:
  static const DashboardGroup& row(const DashboardStatus& status, GroupId id) {
    return status.groups[static_cast<std::size_t>(id)];
  }
  std::string changes_left(const engine::MachineState& before) const {
    return testing::changes_left(before, host_.state());
  }
  static bool has_snapshot(GroupId id) {
    const auto record = engine::applied_groups(engine::load_snapshots());
    for (const auto& [group, snapshot] : record) {
      if (group == id) return true;
    }
    return false;
  }
  void for_each_refused_store_save(const std::function<void()>& arrange,
                                   const std::function<Result<DashboardStatus>()>& command,
                                   const std::function<void(const Result<DashboardStatus>&)>& check,
                                   const std::function<void()>& tidy);
};

TEST_F(TuningCommands, BoostWithoutElevationAppliesOnlyGroupsWithoutAdministratorRights) {
  set_elevated(false);
  GroupPrefs before;
  before[GroupId::power] = true;  // needs rights: must stay as it is
  ASSERT_TRUE(save_group_prefs(before).ok());

  const DashboardStatus status = boost_set(context_, true).value();

  EXPECT_FALSE(exists("restore.json"));
  EXPECT_TRUE(restore_points_.requests().empty());
  EXPECT_FALSE(status.restore_warning);
  const GroupPrefs prefs = load_group_prefs();
  for (GroupId id : engine::k_all_groups) {
    const bool usable = !engine::group_needs_admin(engine::group_id_text(id));
    SCOPED_TRACE(std::string(engine::group_id_text(id)));
    EXPECT_EQ(prefs[id], usable || id == GroupId::power);
    EXPECT_EQ(row(status, id).locked, !usable);
    EXPECT_EQ(row(status, id).on, usable);
    if (!usable) {
      EXPECT_FALSE(has_snapshot(id));
    }
  }
  EXPECT_TRUE(has_snapshot(GroupId::game_mode));
  EXPECT_EQ(timer_.resolution_in_force(), 5000u);
  EXPECT_TRUE(memory_.commands_sent().empty());
}

TEST_F(TuningCommands, BoostOnThenOffLeavesTheMachineAsItWas) {
  const engine::MachineState before = host_.state();
  (void)boost_set(context_, true);
  EXPECT_NE(host_.state(), before);
  const DashboardStatus status = boost_set(context_, false).value();
  EXPECT_EQ(changes_left(before), "");
  EXPECT_EQ(load_group_prefs(), GroupPrefs{});
  EXPECT_EQ(timer_.resolution_in_force(), engine::SimTimer::k_base_resolution);
  EXPECT_FALSE(status.restore_warning);
  for (const DashboardGroup& group : status.groups) EXPECT_FALSE(group.on) << group.id;
}

TEST_F(TuningCommands, ElevatedBoostMakesTheDaysRestorePointOnce) {
  EXPECT_FALSE(boost_set(context_, true)->restore_warning);
  EXPECT_EQ(load_restore_day(), k_today);
  EXPECT_EQ(restore_points_.points().size(), 1u);
  EXPECT_FALSE(group_set(context_, "timer", true)->restore_warning);
  EXPECT_FALSE(boost_set(context_, true)->restore_warning);
  EXPECT_EQ(restore_points_.requests().size(), 1u);

  now_ += 86400;
  (void)boost_set(context_, false);
  EXPECT_EQ(restore_points_.requests().size(), 1u);
  (void)boost_set(context_, true);
  EXPECT_EQ(restore_points_.requests().size(), 2u);
  EXPECT_EQ(load_restore_day(), k_today + 1);
}

TEST_F(TuningCommands, RestorePointWarnings) {
  struct Row {
    const char* name;
    std::function<void(TuningCommands&)> arrange;
    std::optional<std::string> warning;
    std::optional<std::uint64_t> stored_day;  // after the first switch-on
    std::size_t requests_after_second;
  };
  const Row rows[] = {
      {"protection off", [](TuningCommands& t) { t.restore_points_.set_protection(false); },
       engine::restore_point_message(RestorePointKind::ProtectionOff, k_error_service_disabled), k_today, 1},
      {"needs rights", [](TuningCommands& t) { t.restore_points_.set_elevated(false); },
       engine::restore_point_message(RestorePointKind::NeedsAdmin, 5), k_today - 1, 2},
      {"failed", [](TuningCommands& t) { t.restore_points_.set_failing(31u); },
       engine::restore_point_message(RestorePointKind::Failed, 31), k_today - 1, 2},
      {"job never ran", [](TuningCommands& t) { t.context_.run_blocking = [](const std::function<void()>&) { return false; }; },
       engine::restore_point_message(RestorePointKind::Failed, 0), k_today - 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TuningCommands* self = this;
    restore_points_.set_protection(true);
    restore_points_.set_elevated(true);
    restore_points_.set_failing(std::nullopt);
    context_.run_blocking = run_inline;
    ASSERT_TRUE(save_restore_day(k_today - 1).ok());
    const std::size_t requests_before = restore_points_.requests().size();
    r.arrange(*self);

    const DashboardStatus first = boost_set(context_, true).value();
    EXPECT_EQ(first.restore_warning, r.warning);
    EXPECT_EQ(load_restore_day(), r.stored_day);
    EXPECT_TRUE(row(first, GroupId::power).on) << "the switching goes on";
    const DashboardStatus second = group_set(context_, "storage", true).value();
    EXPECT_EQ(second.restore_warning, r.stored_day == k_today ? std::nullopt : r.warning);
    EXPECT_EQ(restore_points_.requests().size() - requests_before, r.requests_after_second);
  }
}

TEST_F(TuningCommands, FailingTimerIsShownLockedAndKeepsItsFlag) {
  timer_.set_failing(true);
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored);
    GroupPrefs prefs;
    prefs[GroupId::timer] = stored;
    ASSERT_TRUE(save_group_prefs(prefs).ok());
    const DashboardStatus status = group_set(context_, "timer", true).value();
    const DashboardGroup& timer = row(status, GroupId::timer);
    EXPECT_TRUE(timer.locked);
    EXPECT_FALSE(timer.on);
    EXPECT_EQ(timer.reason, std::optional<std::string>(dashboard_texts::timer_failed_reason));
    EXPECT_EQ(load_group_prefs()[GroupId::timer], stored);
    const DashboardGroup next = row(build_dashboard_status(context_).value(), GroupId::timer);
    EXPECT_FALSE(next.locked);
    EXPECT_EQ(next.on, stored);
  }
}

TEST_F(TuningCommands, GroupSetIgnoresTextsThatNameNoGroup) {
  const engine::MachineState before = host_.state();
  for (const char* text : {"Timer", "", "power ", "nothing"}) {
    const DashboardStatus status = group_set(context_, text, true).value();
    EXPECT_EQ(status.groups.size(), engine::k_group_count);
    EXPECT_FALSE(status.restore_warning);
  }
  EXPECT_EQ(host_.state(), before);
  EXPECT_FALSE(exists("prefs.json"));
  EXPECT_TRUE(restore_points_.requests().empty());
  EXPECT_TRUE(timer_.calls().empty());
}

TEST_F(TuningCommands, GroupSetTriesAdministratorGroupsWithoutElevation) {
  set_elevated(false);
  const DashboardStatus status = group_set(context_, "storage", true).value();
  EXPECT_TRUE(load_group_prefs()[GroupId::storage]);
  EXPECT_TRUE(row(status, GroupId::storage).locked);
  EXPECT_TRUE(row(status, GroupId::storage).needs_admin);
}

TEST_F(TuningCommands, BadArgumentsAnswerTheirErrorTexts) {
  struct Row {
    std::function<Result<DashboardStatus>(AppContext&)> command;
    const char* error;
  };
  const Row rows[] = {
      {[](AppContext& c) { return tweak_set(c, "Game_mode", "hkcu|x|y", false); }, "unknown group: Game_mode"},
      {[](AppContext& c) { return tweak_set(c, "", "hkcu|x|y", false); }, "unknown group: "},
      {[](AppContext& c) { return timer_set(c, "1MS"); }, "unknown timer choice: 1MS"},
      {[](AppContext& c) { return timer_set(c, " 1ms"); }, "unknown timer choice:  1ms"},
      {[](AppContext& c) { return power_plan_set(c, "  not-a-guid \t"); }, "not a power plan GUID: not-a-guid"},
      {[](AppContext& c) { return power_plan_set(c, "381b4222-f694-41f0-9685-ff5bb260df2"); },
       "not a power plan GUID: 381b4222-f694-41f0-9685-ff5bb260df2"},
      {[](AppContext& c) { return power_plan_set(c, "\xC2\xA0{381b4222-f694-41f0-9685-ff5bb260df}"); },
       "not a power plan GUID: {381b4222-f694-41f0-9685-ff5bb260df}"},
  };
  for (const Row& r : rows) {
    const Result<DashboardStatus> answer = r.command(context_);
    ASSERT_FALSE(answer.ok()) << r.error;
    EXPECT_EQ(answer.error(), r.error);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Tarvex"));
}

TEST_F(TuningCommands, WriteErrorsAreAnsweredAndNothingElseHappens) {
  GroupPrefs prefs;
  prefs[GroupId::timer] = prefs[GroupId::power] = prefs[GroupId::apps] = true;
  ASSERT_TRUE(save_group_prefs(prefs).ok());
  // Each file reads, but nothing can be put in its place.
  const char* const names[] = {"timer.json", "power-plan.json", "apps.json", "tweaks-off.json"};
  const std::string olds[] = {R"({"choice":"default"})", R"({"guid":""})", R"({"selected":[]})", "{}"};
  for (std::size_t i = 0; i < std::size(names); ++i) put(names[i], olds[i]);
  // An installed app the apps group, switched on but never applied, would change.
  host_.set_reg(engine::Hive::Hkcu, "Software\\Valve\\Steam", "SteamPath", engine::RegValue::sz("C:\\Steam"));
  const engine::MachineState before = host_.state();
  {
    using tarvex::testing::HeldFile;
    const HeldFile held[] = {{file(names[0]), HeldFile::Against::moves},
                             {file(names[1]), HeldFile::Against::moves},
                             {file(names[2]), HeldFile::Against::moves},
                             {file(names[3]), HeldFile::Against::moves}};
    const Result<DashboardStatus> answers[] = {
        timer_set(context_, "1ms"),
        power_plan_set(context_, "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"),
        apps_select(context_, {"steam"}),
        tweak_set(context_, "game_mode", "hkcu|a|b", false),
    };
    for (const auto& answer : answers) {
      ASSERT_FALSE(answer.ok());
      EXPECT_NE(answer.error().find("(os error "), std::string::npos) << answer.error();
    }
  }
  for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(contents(names[i]), olds[i]) << names[i];
  EXPECT_TRUE(timer_.calls().empty());
  EXPECT_EQ(host_.state(), before);
  EXPECT_EQ(engine::app_selection().size(), 6u);
}

TEST_F(TuningCommands, FailedSavesAreReportedAsFailures) {
  const engine::MachineState before = host_.state();
  const auto shows_failed = [](const DashboardGroup& group) {
    return group.locked && !group.on && group.reason == std::optional<std::string>(dashboard_texts::group_failed_reason);
  };

  // The snapshot cannot be saved (a file stands where the data folder would
  // be): nothing is written and the group stays off.
  const std::filesystem::path folder = engine::snapshot_path().parent_path();
  ASSERT_FALSE(std::filesystem::exists(folder));
  tarvex::testing::write_file(folder, "not a folder");
  DashboardStatus status = group_set(context_, "game_mode", true).value();
  EXPECT_TRUE(shows_failed(row(status, GroupId::game_mode)));
  EXPECT_EQ(host_.state(), before) << engine::state_difference(before, host_.state());
  std::filesystem::remove(folder);
  EXPECT_FALSE(load_group_prefs()[GroupId::game_mode]);

  // Neither prefs.json nor restore.json can be replaced: the day's restore
  // point is made but its day is not kept, as the warning says, and the timer
  // group, which keeps no snapshot, is switched off again since prefs.json
  // cannot keep its switch.
  const std::size_t points = restore_points_.points().size();
  ASSERT_TRUE(save_group_prefs(GroupPrefs{}).ok());
  put("restore.json", R"({"day":1})");
  {
    using tarvex::testing::HeldFile;
    const HeldFile held[] = {{file("prefs.json"), HeldFile::Against::moves},
                             {file("restore.json"), HeldFile::Against::moves}};
    status = group_set(context_, "timer", true).value();
  }
  EXPECT_EQ(contents("restore.json"), R"({"day":1})");
  EXPECT_TRUE(row(status, GroupId::timer).locked);
  EXPECT_FALSE(row(status, GroupId::timer).on);
  EXPECT_TRUE(timer_.requests().empty());
  EXPECT_FALSE(load_group_prefs()[GroupId::timer]);
  EXPECT_EQ(restore_points_.points().size(), points + 1);
  ASSERT_TRUE(status.restore_warning);
  EXPECT_EQ(status.restore_warning->rfind(switching_texts::restore_day_not_saved, 0), 0u) << *status.restore_warning;
  EXPECT_NE(status.restore_warning->find("(os error "), std::string::npos) << *status.restore_warning;

  // A restore.json that cannot be read is no day without a point: the switch
  // answers why and makes none.
  std::filesystem::remove(file("restore.json"));
  std::filesystem::create_directories(file("restore.json") / "blocked");
  const Result<DashboardStatus> refused = boost_set(context_, true);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "restore.json could not be read: not a regular file");
  EXPECT_EQ(restore_points_.points().size(), points + 1);
  EXPECT_FALSE(has_snapshot(GroupId::game_mode));
}

// Read as all off, a prefs.json another program holds for a moment would
// have the next switch drop every flag and the reconciliation undo them.
TEST_F(TuningCommands, PrefsThatCannotBeReadAreNeitherReplacedNorReconciled) {
  ASSERT_TRUE(row(group_set(context_, "game_mode", true).value(), GroupId::game_mode).on);
  const std::string saved = contents("prefs.json");
  const engine::MachineState before = host_.state();
  {
    const tarvex::testing::HeldFile held(file("prefs.json"), tarvex::testing::HeldFile::Against::reads);
    const Result<DashboardStatus> status = group_set(context_, "gpu", true);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().starts_with("prefs.json could not be read: ")) << status.error();
    reconcile_groups(context_);
  }
  EXPECT_EQ(contents("prefs.json"), saved);
  EXPECT_TRUE(has_snapshot(GroupId::game_mode));
  EXPECT_FALSE(has_snapshot(GroupId::gpu));
  const engine::MachineState after = engine::without_created_empty_keys(host_.state(), before);
  EXPECT_EQ(after, before) << engine::state_difference(before, after);
}

// Switching a tweak back on finds nothing to change in the defaults: the
// answer must still be the read's error, not a success.
TEST_F(TuningCommands, ATweakSwitchOverAFileThatCannotBeReadAnswersWhyAndChangesNothing) {
  ASSERT_TRUE(row(group_set(context_, "game_mode", true).value(), GroupId::game_mode).on);
  ASSERT_TRUE(tweak_set(context_, "game_mode", "hkcu|a|b", false).ok());
  const std::string saved = contents("tweaks-off.json");
  const engine::MachineState before = host_.state();
  {
    const tarvex::testing::HeldFile held(file("tweaks-off.json"), tarvex::testing::HeldFile::Against::reads);
    for (const bool on : {true, false}) {
      const Result<DashboardStatus> answer = tweak_set(context_, "game_mode", "hkcu|a|b", on);
      ASSERT_FALSE(answer.ok()) << on;
      EXPECT_TRUE(answer.error().starts_with("tweaks-off.json could not be read: ")) << answer.error();
    }
  }
  EXPECT_EQ(contents("tweaks-off.json"), saved);
  EXPECT_EQ(host_.state(), before) << engine::state_difference(before, host_.state());
}

TEST_F(TuningCommands, TimerChoiceIsRequestedOnlyWhileTheGroupIsOn) {
  ASSERT_TRUE(timer_set(context_, "1ms").ok());
  EXPECT_EQ(contents("timer.json"), R"({"choice":"1ms"})");
  EXPECT_TRUE(timer_.calls().empty());

  ASSERT_FALSE(group_set(context_, "timer", true).value().groups.front().locked);
  EXPECT_EQ(timer_.resolution_in_force(), 10000u);
  const Result<DashboardStatus> answer = timer_set(context_, "0.5ms");
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->timer, "0.5ms");
  EXPECT_EQ(timer_.resolution_in_force(), 5000u);
  EXPECT_EQ(timer_.requests().size(), 1u);
}

TEST_F(TuningCommands, PowerPlanIsTrimmedStoredAndActivatedOnlyWhenOnAndElevated) {
  const std::string high = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
  ASSERT_TRUE(power_plan_set(context_, " " + high + "\n").ok());
  EXPECT_EQ(contents("power-plan.json"), R"({"guid":")" + high + R"("})");
  EXPECT_NE(host_.active_power_scheme(), high) << "the power group is off";

  // Switched on but not applied, the group is not in force: no restore would
  // put the user's scheme back.
  GroupPrefs prefs;
  prefs[GroupId::power] = true;
  ASSERT_TRUE(save_group_prefs(prefs).ok());
  ASSERT_TRUE(power_plan_set(context_, high).ok());
  EXPECT_NE(host_.active_power_scheme(), high) << "the power group is not applied";

  ASSERT_TRUE(group_set(context_, "power", true).ok());
  ASSERT_TRUE(has_snapshot(GroupId::power));
  EXPECT_EQ(host_.active_power_scheme(), high) << "the group makes the choice active";
  const std::string saver = "a1841308-3334-4e48-ae89-b6d04c7f6b2c";
  set_elevated(false);
  ASSERT_TRUE(power_plan_set(context_, saver).ok());
  EXPECT_EQ(host_.active_power_scheme(), high) << "not elevated";

  set_elevated(true);
  const Result<DashboardStatus> answer = power_plan_set(context_, saver);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->power_plan, saver);
  EXPECT_EQ(answer->power_plans.front().guid, saver);

  // Past the text check but naming no scheme: refused while the group is in
  // force, only stored while it is not.
  const std::string hyphens(36, '-');
  const Result<DashboardStatus> refused = power_plan_set(context_, hyphens);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "no power plan " + hyphens + " on this machine");
  EXPECT_EQ(contents("power-plan.json"), R"({"guid":")" + saver + R"("})");
  ASSERT_TRUE(group_set(context_, "power", false).ok());
  ASSERT_TRUE(power_plan_set(context_, hyphens).ok());
  EXPECT_EQ(contents("power-plan.json"), R"({"guid":")" + hyphens + R"("})");
}

// The plan the user picks stays what each later apply of the power group
// makes active (a switch off and on, the boost off and on, a start's
// reconciliation), while the snapshot keeps the scheme that was active before
// for the revert; a choice the machine no longer has gives the program's plan.
TEST_F(TuningCommands, EveryApplyOfThePowerGroupMakesTheChosenPlanActiveWhileItExists) {
  const std::string high(engine::k_high_performance_scheme);
  const engine::MachineState clean = host_.state();
  const std::optional<std::string> users = host_.active_power_scheme();
  ASSERT_TRUE(group_set(context_, "power", true).ok());
  ASSERT_TRUE(power_plan_set(context_, high).ok());
  ASSERT_EQ(host_.active_power_scheme(), high);
  const auto stored_plan = [] {
    const engine::GroupSnapshot store = engine::load_snapshots();
    const engine::Snapshot* power = engine::group_snapshot(store, "power");
    return power ? power->power_plan : std::nullopt;
  };
  const struct {
    const char* name;
    std::function<void()> apply_again;
  } applies[] = {
      {"group_set off and on",
       [&] {
         ASSERT_TRUE(group_set(context_, "power", false).ok());
         ASSERT_TRUE(group_set(context_, "power", true).ok());
       }},
      {"boost_set off and on",
       [&] {
         ASSERT_TRUE(boost_set(context_, false).ok());
         ASSERT_TRUE(boost_set(context_, true).ok());
       }},
      {"the start's reconciliation", [&] { reconcile_groups(context_); }},
  };
  for (const auto& apply : applies) {
    SCOPED_TRACE(apply.name);
    apply.apply_again();
    EXPECT_EQ(host_.active_power_scheme(), high);
    EXPECT_EQ(stored_plan(), users);
    const Result<DashboardStatus> status = build_dashboard_status(context_);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status->power_plan, high);
  }

  // While the group is in force a scheme the machine lacks is refused, as
  // the group could not make it active; it is only stored while it is off.
  const std::string gone = "0a1b2c3d-0000-4000-8000-000000000001";
  const std::string choice_before = contents("power-plan.json");
  const Result<DashboardStatus> refused = power_plan_set(context_, gone);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "no power plan " + gone + " on this machine");
  EXPECT_EQ(contents("power-plan.json"), choice_before);
  EXPECT_EQ(host_.active_power_scheme(), high);
  ASSERT_TRUE(group_set(context_, "power", false).ok());
  ASSERT_TRUE(power_plan_set(context_, gone).ok());
  ASSERT_TRUE(group_set(context_, "power", true).ok());
  const std::optional<std::string> active = host_.active_power_scheme();
  ASSERT_TRUE(active);
  const std::vector<engine::PowerScheme> schemes = host_.power_schemes();
  const auto own = std::find_if(schemes.begin(), schemes.end(),
                                [](const engine::PowerScheme& scheme) { return scheme.name == "Tarvex Desktop"; });
  ASSERT_NE(own, schemes.end());
  EXPECT_EQ(*active, own->guid);
  EXPECT_EQ(stored_plan(), users);

  (void)boost_set(context_, false);
  EXPECT_EQ(host_.active_power_scheme(), users);
  EXPECT_EQ(changes_left(clean), "");
}

TEST_F(TuningCommands, AppsSelectionKeepsOrderAndRepeatsAndDropsUnknownIds) {
  const Result<DashboardStatus> answer = apps_select(context_, {"steam", "Steam", "discord", "steam"});
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(contents("apps.json"), R"({"selected":["steam","discord","steam"]})");
  EXPECT_EQ(answer->apps_selection, (std::vector<std::string>{"steam", "discord", "steam"}));
  EXPECT_TRUE(answer->apps_known[5].selected);
  EXPECT_FALSE(answer->apps_known[1].selected);

  ASSERT_TRUE(apps_select(context_, {}).ok());
  EXPECT_TRUE(build_dashboard_status(context_).value().apps_selection.empty());
}

// Read as all six, an apps.json the start could not read had the group turn
// hardware acceleration off in applications the user never chose, and the
// dashboard show them selected long after the file read again.
TEST_F(TuningCommands, AnAppsSelectionTheStartCannotReadTouchesNoAppUntilItReads) {
  const std::filesystem::path discord = dir_.path() / "discord" / "settings.json";
  const std::filesystem::path chrome = dir_.path() / "Google" / "Chrome" / "User Data" / "Local State";
  std::filesystem::create_directories(dir_.path() / "Discord" / "app-1.0.9");
  std::filesystem::create_directories(discord.parent_path());
  std::filesystem::create_directories(chrome.parent_path());
  tarvex::testing::write_file(discord, R"({"enableHardwareAcceleration":true})");
  const std::string chrome_text = R"({"hardware_acceleration_mode":{"enabled":true}})";
  tarvex::testing::write_file(chrome, chrome_text);
  host_.set_reg(engine::Hive::Hkcu, "Software\\Valve\\Steam", "SteamPath", engine::RegValue::sz("C:\\Steam"));
  ASSERT_TRUE(apps_select(context_, {"discord"}).ok());
  ASSERT_TRUE(row(group_set(context_, "apps", true).value(), GroupId::apps).on);
  ASSERT_EQ(tarvex::testing::read_file(discord), R"({"enableHardwareAcceleration":false})");
  const engine::MachineState before = host_.state();
  const std::string snapshot = contents("tweaks-snapshot.json");

  engine::reset_app_selection();  // a new process
  {
    const tarvex::testing::HeldFile held(file("apps.json"), tarvex::testing::HeldFile::Against::reads);
    load_apps_selection();
    reconcile_groups(context_);
    EXPECT_FALSE(apply_group_now(context_, GroupId::apps));
    const Result<DashboardStatus> status = build_dashboard_status(context_);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().starts_with("apps.json could not be read: ")) << status.error();
  }
  EXPECT_EQ(tarvex::testing::read_file(chrome), chrome_text);
  EXPECT_EQ(host_.state(), before) << engine::state_difference(before, host_.state());
  EXPECT_EQ(contents("tweaks-snapshot.json"), snapshot);

  EXPECT_EQ(build_dashboard_status(context_).value().apps_selection, std::vector<std::string>{"discord"});
  reconcile_groups(context_);
  EXPECT_EQ(tarvex::testing::read_file(chrome), chrome_text);
  EXPECT_EQ(host_.state(), before) << engine::state_difference(before, host_.state());
}

// Once a command has set the selection in memory, no step asks for apps.json
// again; held then, it still stops the switches and the reconciliation that
// decide by what it records, and the record that shows it.
TEST_F(TuningCommands, AnAppsSelectionThatCannotBeReadAfterItWasSetStopsSwitchesAndTheRecord) {
  ASSERT_TRUE(apps_select(context_, {"discord"}).ok());
  GroupPrefs prefs;
  prefs[GroupId::game_mode] = true;  // switched on and not applied yet, as a start finds it
  ASSERT_TRUE(save_group_prefs(prefs).ok());
  const engine::MachineState before = host_.state();
  {
    const tarvex::testing::HeldFile held(file("apps.json"), tarvex::testing::HeldFile::Against::reads);
    for (const char* group : {"gpu", "apps"}) {
      const Result<DashboardStatus> switched = group_set(context_, group, true);
      ASSERT_FALSE(switched.ok()) << group;
      EXPECT_TRUE(switched.error().starts_with("apps.json could not be read: ")) << switched.error();
    }
    reconcile_groups(context_);
    const Result<DashboardStatus> status = build_dashboard_status(context_);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().starts_with("apps.json could not be read: ")) << status.error();
  }
  EXPECT_EQ(load_group_prefs(), prefs);
  EXPECT_EQ(host_.state(), before) << engine::state_difference(before, host_.state());
  EXPECT_FALSE(exists("tweaks-snapshot.json"));
}

TEST_F(TuningCommands, TweakSetStoresTheKeyAndReappliesAnOnGroup) {
  const std::vector<engine::RegTweak> items = engine::gathered_items("game_mode");
  ASSERT_GE(items.size(), 2u);
  const engine::RegTweak& item = items.front();
  const std::string key = engine::tweak_key(item.hive, item.path, item.name);
  const auto previous = host_.reg_read(item.hive, item.path, item.name);

  ASSERT_FALSE(group_set(context_, "game_mode", true).value().groups[2].locked);
  EXPECT_EQ(host_.reg_read(item.hive, item.path, item.name), item.value);

  Result<DashboardStatus> answer = tweak_set(context_, "game_mode", key, false);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(tweaks_off_for_group("game_mode"), TweakKeySet{key});
  EXPECT_EQ(host_.reg_read(item.hive, item.path, item.name), previous) << "re-applied without the tweak";
  EXPECT_TRUE(row(*answer, GroupId::game_mode).on);
  bool seen = false;
  for (const DashboardTweak& tweak : row(*answer, GroupId::game_mode).tweaks) {
    if (tweak.key == key) seen = !tweak.on;
  }
  EXPECT_TRUE(seen);

  ASSERT_TRUE(tweak_set(context_, "game_mode", key, true).ok());
  EXPECT_TRUE(tweaks_off_for_group("game_mode").empty());
  EXPECT_EQ(host_.reg_read(item.hive, item.path, item.name), item.value);

  ASSERT_TRUE(tweak_set(context_, "game_mode", "any text at all", false).ok());
  EXPECT_EQ(tweaks_off_for_group("game_mode"), TweakKeySet{"any text at all"});
}

// game_mode and gpu both write GameDVR_Enabled. Switched off in one of them,
// the value belongs to the other alone: its switch-off gives the user's value
// back, whichever group came first.
TEST_F(TuningCommands, AValueTwoGroupsShareIsTheUsersAgainOnceTheOnlyGroupWritingItIsOff) {
  constexpr const char* k_store = "System\\GameConfigStore";
  const std::string key = engine::tweak_key(engine::Hive::Hkcu, k_store, "GameDVR_Enabled");
  const auto dvr = [&] { return host_.reg_read(engine::Hive::Hkcu, k_store, "GameDVR_Enabled"); };
  const engine::MachineState clean = host_.state();
  const auto users = dvr();
  for (const auto& order : {std::array<const char*, 2>{"game_mode", "gpu"}, {"gpu", "game_mode"}}) {
    SCOPED_TRACE(std::string(order[0]) + " first");
    for (const char* group : order) ASSERT_TRUE(group_set(context_, group, true).ok()) << group;
    ASSERT_TRUE(tweak_set(context_, "game_mode", key, false).ok());
    ASSERT_TRUE(group_set(context_, "gpu", false).ok());
    EXPECT_EQ(dvr(), users);
    ASSERT_TRUE(tweak_set(context_, "game_mode", key, true).ok());
    EXPECT_NE(dvr(), users);
    ASSERT_TRUE(group_set(context_, "game_mode", false).ok());
    EXPECT_EQ(changes_left(clean), "");
  }
}

// The process ends at its chosen change of the registry: that change and
// every later one are lost, and `on_death` keeps the files as they are then.
// What the program catches of the throw it catches; the test puts the files
// back afterwards, as the dying process left them.
struct Died {};
class DyingHost : public tarvex::testing::ForwardingHost {
 public:
  DyingHost(engine::Host& inner, std::size_t dies_at, std::function<void()> on_death)
      : ForwardingHost(inner), dies_at_(dies_at), on_death_(std::move(on_death)) {}
  bool reg_write(engine::Hive hive, std::string_view path, std::string_view name,
                 const engine::RegValue& value) override {
    change();
    return ForwardingHost::reg_write(hive, path, name, value);
  }
  bool reg_delete_value(engine::Hive hive, std::string_view path, std::string_view name) override {
    change();
    return ForwardingHost::reg_delete_value(hive, path, name);
  }
  bool died() const { return changes_ > dies_at_; }

 private:
  void change() {
    if (changes_++ < dies_at_) return;
    if (changes_ == dies_at_ + 1) on_death_();
    throw Died{};
  }
  std::size_t dies_at_;
  std::function<void()> on_death_;
  std::size_t changes_ = 0;
};

// A choice that re-applies its group, ended at each of its registry changes:
// the next start makes the machine hold what the dashboard then shows.
TEST_F(TuningCommands, AChoiceEndedAtAnyChangeOfItsReapplyIsWhatTheNextStartShows) {
  set_elevated(true);
  host_.set_reg(engine::Hive::Hkcu, "Software\\Valve\\Steam", "SteamPath", engine::RegValue::sz("C:\\Steam"));
  host_.set_reg(engine::Hive::Hkcu, "Software\\Valve\\Steam", "H264HWAccel", engine::RegValue::dword(1));
  const engine::RegTweak bios = engine::gathered_items("bios_tuner").front();
  const std::string bios_key = engine::tweak_key(bios.hive, bios.path, bios.name);
  struct Choice {
    const char* name;
    const char* group;
    std::function<void()> choose_earlier;
    std::function<Result<DashboardStatus>(AppContext&)> command;
    // Whether the dashboard shows the chosen item applied, and whether the machine holds it.
    std::function<bool(const DashboardStatus&)> shown;
    std::function<bool()> held;
  };
  const auto steam_selected = [](const DashboardStatus& status) {
    return std::find(status.apps_selection.begin(), status.apps_selection.end(), "steam") !=
           status.apps_selection.end();
  };
  const auto bios_tweak_on = [&](const DashboardStatus& status) {
    for (const DashboardTweak& tweak : row(status, GroupId::bios_tuner).tweaks) {
      if (tweak.key == bios_key) return tweak.on;
    }
    return false;
  };
  const Choice choices[] = {
      {"apps_select deselecting Steam", "apps", [&] { ASSERT_TRUE(apps_select(context_, {"steam"}).ok()); },
       [](AppContext& context) { return apps_select(context, {}); },
       [&](const DashboardStatus& status) { return row(status, GroupId::apps).on && steam_selected(status); },
       [&] {
         return host_.reg_read(engine::Hive::Hkcu, "Software\\Valve\\Steam", "H264HWAccel") ==
                engine::RegValue::dword(0);
       }},
      {"tweak_set switching a bios_tuner tweak off", "bios_tuner",
       [&] { ASSERT_TRUE(tweak_set(context_, "bios_tuner", bios_key, true).ok()); },
       [&](AppContext& context) { return tweak_set(context, "bios_tuner", bios_key, false); },
       [&](const DashboardStatus& status) { return row(status, GroupId::bios_tuner).on && bios_tweak_on(status); },
       [&] { return host_.reg_read(bios.hive, bios.path, bios.name) == bios.value; }},
  };
  const engine::MachineState clean = host_.state();
  for (const Choice& choice : choices) {
    for (std::size_t dies_at = 0;; ++dies_at) {
      SCOPED_TRACE(std::string(choice.name) + ", ended at its change " + std::to_string(dies_at));
      choice.choose_earlier();
      ASSERT_TRUE(group_set(context_, choice.group, true).ok());
      ASSERT_TRUE(choice.held());
      const std::filesystem::path data = dir_.path() / "Tarvex";
      const std::filesystem::path left = dir_.path() / "left by the dying process";
      DyingHost dying(host_, dies_at, [&] { std::filesystem::copy(data, left); });
      AppContext dying_context{dying, timer_, memory_, restore_points_, lighting_};
      try {
        (void)choice.command(dying_context);
      } catch (const Died&) {
      }
      const bool ended = dying.died();
      if (ended) {
        std::filesystem::remove_all(data);
        std::filesystem::rename(left, data);
      }
      testing::forget_process_memory(host_);
      load_apps_selection();
      reconcile_groups(context_);
      const DashboardStatus shown = build_dashboard_status(context_).value();
      EXPECT_EQ(choice.shown(shown), choice.held()) << (choice.shown(shown) ? "shown applied" : "shown not applied");
      ASSERT_TRUE(group_set(context_, choice.group, false).ok());
      EXPECT_EQ(changes_left(clean), "");
      if (!ended) break;
    }
  }
}

// Runs the command with tweaks-snapshot.json refusing its saves from the
// k-th on, for each k up to one past the saves the command makes (that last
// run refuses none), each time from `arrange`; `check` judges the run, and
// `tidy` switches everything off again, which must leave the machine clean.
void TuningCommands::for_each_refused_store_save(const std::function<void()>& arrange,
                                                 const std::function<Result<DashboardStatus>()>& command,
                                                 const std::function<void(const Result<DashboardStatus>&)>& check,
                                                 const std::function<void()>& tidy) {
  const engine::MachineState clean = host_.state();
  arrange();
  std::size_t saves = 0;
  {
    const tarvex::testing::RefusedSaves counting({{engine::snapshot_path(), SIZE_MAX}});
    ASSERT_TRUE(command().ok());
    saves = counting.saves(engine::snapshot_path());
  }
  tidy();
  ASSERT_GT(saves, 1u);
  for (std::size_t from = 1; from <= saves + 1; ++from) {
    SCOPED_TRACE("tweaks-snapshot.json refused from its save " + std::to_string(from));
    arrange();
    Result<DashboardStatus> answer = Error{};
    {
      const tarvex::testing::RefusedSaves refused({{engine::snapshot_path(), from}});
      answer = command();
    }
    if (!answer) {
      EXPECT_NE(answer.error().find("tweaks-snapshot.json could not be "), std::string::npos) << answer.error();
    }
    if (from > saves) {
      EXPECT_TRUE(answer.ok()) << answer.error();
    }
    check(answer);
    tidy();
    EXPECT_EQ(changes_left(clean), "");
  }
}

// A tweak switched off while the group is on is put back by a revert and a
// re-apply. When the store cannot record either, tweaks-off.json gets its
// old value back and the store's error is answered: what the dashboard shows
// of each tweak is what the machine holds, at every save that can fail.
TEST_F(TuningCommands, ATweakSwitchTheStoreCannotRecordGivesTheChoiceBackAndShowsWhatTheMachineHolds) {
  const std::vector<engine::RegTweak> items = engine::gathered_items("game_mode");
  std::vector<std::optional<engine::RegValue>> previous;
  for (const engine::RegTweak& item : items) previous.push_back(host_.reg_read(item.hive, item.path, item.name));
  std::vector<std::optional<engine::RegValue>> applied;
  const std::string key = engine::tweak_key(items.front().hive, items.front().path, items.front().name);
  for_each_refused_store_save(
      [&] {
        ASSERT_TRUE(row(group_set(context_, "game_mode", true).value(), GroupId::game_mode).on);
        applied.clear();
        for (const engine::RegTweak& item : items) applied.push_back(host_.reg_read(item.hive, item.path, item.name));
      },
      [&] { return tweak_set(context_, "game_mode", key, false); },
      [&](const Result<DashboardStatus>& answer) {
        if (!answer) {
          EXPECT_FALSE(exists("tweaks-off.json"));
        }
        const DashboardGroup shown = row(build_dashboard_status(context_).value(), GroupId::game_mode);
        EXPECT_EQ(shown.on, has_snapshot(GroupId::game_mode));
        EXPECT_EQ(shown.on, load_group_prefs()[GroupId::game_mode]);
        for (std::size_t i = 0; i < items.size(); ++i) {
          const engine::RegTweak& item = items[i];
          const std::string item_key = engine::tweak_key(item.hive, item.path, item.name);
          const auto tweak = std::find_if(shown.tweaks.begin(), shown.tweaks.end(),
                                          [&](const DashboardTweak& t) { return t.key == item_key; });
          ASSERT_NE(tweak, shown.tweaks.end()) << item_key;
          EXPECT_EQ(host_.reg_read(item.hive, item.path, item.name),
                    shown.on && tweak->on ? applied[i] : previous[i])
              << item_key << (shown.on ? " shown on" : " shown off") << (tweak->on ? "" : ", its tweak off");
        }
      },
      [&] {
        ASSERT_TRUE(group_set(context_, "game_mode", false).ok());
        std::filesystem::remove(file("tweaks-off.json"));
      });
}

// Deselecting an application while the apps group is on puts its setting
// back by a revert and a re-apply. When the store cannot record either,
// apps.json and the selection get their old value back and the store's
// error is answered: the applications the dashboard shows selected are those
// whose settings the group holds changed.
TEST_F(TuningCommands, AnAppsSelectionTheStoreCannotRecordGivesTheChoiceBackAndShowsWhatTheMachineHolds) {
  const std::filesystem::path discord = dir_.path() / "discord" / "settings.json";
  const std::filesystem::path chrome = dir_.path() / "Google" / "Chrome" / "User Data" / "Local State";
  std::filesystem::create_directories(dir_.path() / "Discord" / "app-1.0.9");
  std::filesystem::create_directories(discord.parent_path());
  std::filesystem::create_directories(chrome.parent_path());
  const std::string discord_text = R"({"enableHardwareAcceleration":true})";
  const std::string chrome_text = R"({"hardware_acceleration_mode":{"enabled":true}})";
  tarvex::testing::write_file(discord, discord_text);
  tarvex::testing::write_file(chrome, chrome_text);
  struct AppFile {
    const char* id;
    std::filesystem::path file;
    std::string previous;
    std::string applied;
  };
  std::vector<AppFile> apps = {{"discord", discord, discord_text, ""}, {"chrome", chrome, chrome_text, ""}};
  std::string apps_json;
  for_each_refused_store_save(
      [&] {
        ASSERT_TRUE(apps_select(context_, {"discord", "chrome"}).ok());
        ASSERT_TRUE(row(group_set(context_, "apps", true).value(), GroupId::apps).on);
        for (AppFile& app : apps) {
          app.applied = tarvex::testing::read_file(app.file);
          ASSERT_NE(app.applied, app.previous) << app.id;
        }
        apps_json = contents("apps.json");
      },
      [&] { return apps_select(context_, {"chrome"}); },
      [&](const Result<DashboardStatus>& answer) {
        if (!answer) {
          EXPECT_EQ(contents("apps.json"), apps_json);
        }
        const DashboardStatus shown = build_dashboard_status(context_).value();
        EXPECT_EQ(row(shown, GroupId::apps).on, has_snapshot(GroupId::apps));
        for (const AppFile& app : apps) {
          const auto known = std::find_if(shown.apps_known.begin(), shown.apps_known.end(),
                                          [&](const KnownApp& k) { return k.id == app.id; });
          ASSERT_NE(known, shown.apps_known.end()) << app.id;
          const bool held = row(shown, GroupId::apps).on && known->selected;
          EXPECT_EQ(tarvex::testing::read_file(app.file), held ? app.applied : app.previous)
              << app.id << (known->selected ? " shown selected" : " shown deselected");
        }
      },
      [&] { ASSERT_TRUE(group_set(context_, "apps", false).ok()); });
}

// Machine state a group's row is judged by: whether the machine holds the
// group's work.
bool own_power_plan_active(engine::Host& host) {
  const std::optional<std::string> active = host.active_power_scheme();
  for (const engine::PowerScheme& scheme : host.power_schemes()) {
    if (active && scheme.guid == *active) return engine::is_own_power_plan(scheme.name);
  }
  return false;
}

// A revert records its registry values as put back before the power and
// services hooks do what cannot be undone: at whichever save the store
// refuses, the row the dashboard shows and the store say what the machine
// holds, and switching the group off afterwards leaves the machine clean.
TEST_F(TuningCommands, ARevertTheStoreCannotRecordShowsWhatTheMachineHolds) {
  std::vector<std::string_view> running;
  for (const std::string_view name : engine::SERVICES_GROUP_SERVICES) {
    if (host_.service_running(name) == true) running.push_back(name);
  }
  ASSERT_FALSE(running.empty());
  const struct {
    GroupId id;
    std::function<bool()> holds;
  } groups[] = {
      {GroupId::power, [&] { return own_power_plan_active(host_); }},
      {GroupId::services,
       [&] {
         return std::all_of(running.begin(), running.end(),
                            [&](std::string_view name) { return host_.service_running(name) == false; });
       }},
  };
  for (const auto& group : groups) {
    const std::string_view id = engine::group_id_text(group.id);
    SCOPED_TRACE(std::string(id));
    for_each_refused_store_save(
        [&] {
          ASSERT_TRUE(group_set(context_, id, true).ok());
          ASSERT_TRUE(group.holds());
        },
        [&] { return group_set(context_, id, false); },
        [&](const Result<DashboardStatus>& answer) {
          ASSERT_TRUE(answer.ok()) << "a switch answers the dashboard";
          const DashboardGroup& answered = row(*answer, group.id);
          const DashboardGroup shown = row(build_dashboard_status(context_).value(), group.id);
          EXPECT_EQ(shown.on, group.holds());
          EXPECT_EQ(has_snapshot(group.id), group.holds());
          EXPECT_EQ(answered.on || answered.locked, group.holds()) << "off, or failed while it holds";
        },
        [&] { ASSERT_TRUE(group_set(context_, id, false).ok()); });
  }
}

// A switch that fails gets its flag back. When prefs.json refuses that
// give-back, as a program opening the file just written does, the flag is
// owed: every read shows what the machine holds, and a reconciliation (or
// the next switch) writes it once the file can be saved.
TEST_F(TuningCommands, AFailedSwitchWhoseFlagCannotBeGivenBackShowsWhatTheMachineHolds) {
  const engine::MachineState clean = host_.state();
  const engine::RegTweak item = engine::gathered_items("game_mode").front();
  const struct {
    const char* name;
    GroupId id;
    bool on;
    std::size_t store_refused_from;
    std::function<void()> arrange;
    std::function<bool()> holds;
  } rows[] = {
      {"game_mode off, its revert not recordable", GroupId::game_mode, false, 1,
       [&] { ASSERT_TRUE(group_set(context_, "game_mode", true).ok()); },
       [&] { return host_.reg_read(item.hive, item.path, item.name) == item.value; }},
      {"timer on, its request refused", GroupId::timer, true, SIZE_MAX, [&] { timer_.set_failing(true); },
       [&] { return timer_.resolution_in_force() != engine::SimTimer::k_base_resolution; }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    r.arrange();
    const bool held = r.holds();
    Result<DashboardStatus> answer = Error{};
    {
      const tarvex::testing::RefusedSaves refused(
          {{group_prefs_path(), 2}, {engine::snapshot_path(), r.store_refused_from}});
      answer = group_set(context_, engine::group_id_text(r.id), r.on);
    }
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(row(*answer, r.id).locked) << "the row shows the switch failed";
    EXPECT_EQ(r.holds(), held);
    EXPECT_EQ(row(build_dashboard_status(context_).value(), r.id).on, held);
    EXPECT_EQ(load_group_prefs()[r.id], held);
    const std::string flag = std::string("\"") + std::string(engine::group_id_text(r.id)) + "\":";
    EXPECT_NE(contents("prefs.json").find(flag + (r.on ? "true" : "false")), std::string::npos)
        << "the file still holds the switch it was given: " << contents("prefs.json");

    const engine::MachineState owed = host_.state();
    timer_.set_failing(false);
    reconcile_groups(context_);
    EXPECT_EQ(host_.state(), owed) << engine::state_difference(owed, host_.state());
    EXPECT_EQ(r.holds(), held);
    EXPECT_NE(contents("prefs.json").find(flag + (held ? "true" : "false")), std::string::npos) << contents("prefs.json");
    ASSERT_TRUE(group_set(context_, engine::group_id_text(r.id), false).ok());
    EXPECT_EQ(changes_left(clean), "");
  }
}

TEST_F(TuningCommands, ReconcileAppliesWhatPrefsTurnOnAndRevertsTheRest) {
  const engine::MachineState clean = host_.state();
  (void)boost_set(context_, true);
  ASSERT_TRUE(has_snapshot(GroupId::bios_tuner));
  GroupPrefs prefs;
  prefs[GroupId::game_mode] = prefs[GroupId::islc] = true;
  ASSERT_TRUE(save_group_prefs(prefs).ok());
  const std::string saved = contents("prefs.json");
  memory_.set_memory_mb(512, 16384);

  reconcile_groups(context_);

  EXPECT_EQ(contents("prefs.json"), saved);
  for (GroupId id : engine::k_all_groups) {
    if (engine::is_tracked_group(id)) {
      EXPECT_EQ(has_snapshot(id), id == GroupId::game_mode) << engine::group_id_text(id);
    }
  }
  EXPECT_EQ(timer_.resolution_in_force(), engine::SimTimer::k_base_resolution);
  EXPECT_FALSE(memory_.commands_done().empty());

  prefs = GroupPrefs{};
  ASSERT_TRUE(save_group_prefs(prefs).ok());
  reconcile_groups(context_);
  EXPECT_EQ(changes_left(clean), "");
}

TEST_F(TuningCommands, ConcurrentGroupSwitchesKeepEveryFlag) {
  const GroupId ids[] = {GroupId::timer, GroupId::game_mode, GroupId::apps, GroupId::bios_tuner};
  for (int round = 0; round < 10; ++round) {
    ASSERT_TRUE(save_group_prefs(GroupPrefs{}).ok());
    std::vector<std::thread> tasks;
    for (GroupId id : ids) {
      tasks.emplace_back([this, id] { (void)group_set(context_, engine::group_id_text(id), true); });
    }
    for (auto& task : tasks) task.join();
    const GroupPrefs prefs = load_group_prefs();
    for (GroupId id : ids) ASSERT_TRUE(prefs[id]) << engine::group_id_text(id) << " round " << round;
  }
}

TEST(GroupLists, ApplicableGroupsAndGroupKind) {
  EXPECT_EQ(applicable_groups(true).size(), engine::k_group_count);
  for (GroupId id : applicable_groups(false)) EXPECT_FALSE(engine::group_needs_admin(engine::group_id_text(id)));
  EXPECT_EQ(applicable_groups(false).front(), GroupId::timer);

  struct Row {
    std::vector<std::string> texts;
    std::vector<GroupId> ids;
  };
  const Row rows[] = {
      {{}, {}},
      {{"power", "timer", "power"}, {GroupId::power, GroupId::timer}},
      {{"Power", "nothing", "", "apps"}, {GroupId::apps}},
  };
  for (const Row& r : rows) EXPECT_EQ(group_kind(r.texts), r.ids);
}

TEST(TrimUnicodeSpace, BothEndsOnly) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"", ""},
      {" \t\r\n", ""},
      {" a b ", "a b"},
      {"\xE3\x80\x80x\xC2\xA0", "x"},
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},  // a zero-width space is no white space
      {"\xFFx ", "\xFFx"},
  };
  for (const auto& [text, trimmed] : rows) EXPECT_EQ(trim_unicode_space(text), trimmed) << text;
}

// A timer whose first request waits until the test lets it go, holding the
// operation that made it half done.
class GatedTimer final : public engine::TimerResolutionApi {
 public:
  explicit GatedTimer(engine::SimTimer& timer) : timer_(timer) {}

  std::optional<std::int32_t> nt_set_timer_resolution(std::uint32_t desired_100ns, bool set) override {
    if (set) {
      std::unique_lock lock(mutex_);
      if (!passed_) {
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        passed_ = true;
      }
    }
    return timer_.nt_set_timer_resolution(desired_100ns, set);
  }
  void wait_entered() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return entered_; });
  }
  void release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  engine::SimTimer& timer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
  bool passed_ = false;
};

TEST_F(TuningCommands, BoostOffDuringAReconciliationLeavesNothingApplied) {
  const engine::MachineState clean = host_.state();
  (void)boost_set(context_, true);
  GatedTimer gated(timer_);
  AppContext reconciling{host_, gated, memory_, restore_points_, lighting_};
  reconciling.clock = context_.clock;

  // The reconciliation reads every flag on and stops at its first apply.
  std::thread reconcile([&] { reconcile_groups(reconciling); });
  gated.wait_entered();
  auto boost_off = std::async(std::launch::async, [this] { (void)boost_set(context_, false); });
  // Boost off waits for the reconciliation; were it to run meanwhile, the
  // reconciliation would go on to apply the groups it had read as on.
  EXPECT_EQ(boost_off.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  gated.release();
  reconcile.join();
  boost_off.get();

  EXPECT_EQ(load_group_prefs(), GroupPrefs{});
  for (GroupId id : engine::k_all_groups) EXPECT_FALSE(has_snapshot(id)) << engine::group_id_text(id);
  EXPECT_EQ(changes_left(clean), "");
  EXPECT_EQ(timer_.resolution_in_force(), engine::SimTimer::k_base_resolution);
}

// A switch whose record cannot be saved: prefs.json and the snapshot store
// held from the start (their folder refuses every replacement), or one of
// them broken at the switch's first registry change. Each row either is
// refused, leaving the machine and the store as they were, or succeeds with
// records that say what the machine holds: every stored group is switched on
// or held by the running preset.
struct SaveFailureRow {
  const char* name;
  std::vector<GroupId> switched_on;  // by the user's switches first
  std::vector<std::string> preset;   // the running game preset's groups
  enum class Command { group_on, group_off, boost_off } command;
  GroupId id;  // of group_on and group_off
  enum class Fails { both_held, prefs_broken, store_broken } fails;
};

void PrintTo(const SaveFailureRow& row, std::ostream* out) { *out << row.name; }

using Command = SaveFailureRow::Command;
using Fails = SaveFailureRow::Fails;

const SaveFailureRow k_save_failure_rows[] = {
    {"network on over the preset's network, both held", {}, {"network", "gpu"}, Command::group_on, GroupId::network,
     Fails::both_held},
    {"network on over the preset's network, prefs broken", {}, {"network", "gpu"}, Command::group_on,
     GroupId::network, Fails::prefs_broken},
    {"gpu off, both held", {GroupId::gpu, GroupId::game_mode}, {}, Command::group_off, GroupId::gpu,
     Fails::both_held},
    {"gpu off, prefs broken", {GroupId::gpu, GroupId::game_mode}, {}, Command::group_off, GroupId::gpu,
     Fails::prefs_broken},
    {"gpu off, store broken", {GroupId::gpu, GroupId::game_mode}, {}, Command::group_off, GroupId::gpu,
     Fails::store_broken},
    {"boost off, store broken", {GroupId::gpu, GroupId::network, GroupId::game_mode}, {}, Command::boost_off,
     GroupId::gpu, Fails::store_broken},
    {"boost off, prefs broken", {GroupId::gpu, GroupId::network, GroupId::game_mode}, {}, Command::boost_off,
     GroupId::gpu, Fails::prefs_broken},
};

class SaveFailingSwitches : public TuningCommands, public ::testing::WithParamInterface<SaveFailureRow> {
 protected:
  Result<DashboardStatus> run(AppContext& context) {
    const SaveFailureRow& row = GetParam();
    switch (row.command) {
      case Command::group_on:
        return group_set(context, engine::group_id_text(row.id), true);
      case Command::group_off:
        return group_set(context, engine::group_id_text(row.id), false);
      case Command::boost_off:
        break;
    }
    return boost_set(context, false);
  }
};

TEST_P(SaveFailingSwitches, LeaveTheMachineAsItWasOrRecordWhatItHolds) {
  const SaveFailureRow& row = GetParam();
  for (GroupId id : row.switched_on) ASSERT_TRUE(group_set(context_, engine::group_id_text(id), true).ok());
  if (!row.preset.empty()) {
    ASSERT_TRUE(engine::upsert_game_profile({"steam:1", "Game", row.preset}).ok());
    ASSERT_TRUE(engine::activate_profile(host_, "steam:1").active);
  }
  // On Windows a hold is a handle on the file itself, so the file is there.
  if (!exists("prefs.json")) {
    ASSERT_TRUE(save_group_prefs(load_group_prefs()).ok());
  }
  const engine::MachineState before = host_.state();
  const GroupPrefs prefs_before = load_group_prefs();
  const std::string store_before = contents("tweaks-snapshot.json");

  if (row.fails == Fails::both_held) {
    const tarvex::testing::HeldFile held(file("prefs.json"), tarvex::testing::HeldFile::Against::moves);
    (void)run(context_);
  } else {
    tarvex::testing::FileBreakingHost breaking(
        host_, file(row.fails == Fails::prefs_broken ? "prefs.json" : "tweaks-snapshot.json"));
    AppContext context{breaking, timer_, memory_, restore_points_, lighting_};
    context.clock = context_.clock;
    (void)run(context);
    breaking.give_back();
  }

  const GroupPrefs prefs = load_group_prefs();
  const std::vector<GroupId> preset = engine::held_profile_groups();
  for (GroupId id : engine::k_tracked_groups) {
    const bool held = prefs[id] || std::find(preset.begin(), preset.end(), id) != preset.end();
    EXPECT_EQ(has_snapshot(id), held) << engine::group_id_text(id);
  }
  if (prefs == prefs_before) {
    EXPECT_EQ(host_.state(), before) << engine::state_difference(before, host_.state());
    EXPECT_EQ(contents("tweaks-snapshot.json"), store_before);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveFailingSwitches, ::testing::ValuesIn(k_save_failure_rows),
                         [](const ::testing::TestParamInfo<SaveFailureRow>& info) {
                           std::string name;
                           for (const char c : std::string_view(info.param.name)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

constexpr std::string_view k_high_performance = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";

// A main-thread command that decides by a group's switch, with that group.
struct MainThreadChange {
  const char* command;
  GroupId group;
  std::function<void(AppContext&)> run;
};

std::vector<MainThreadChange> main_thread_changes() {
  return {
      {"power_plan_set", GroupId::power, [](AppContext& c) { (void)power_plan_set(c, k_high_performance); }},
      {"timer_set", GroupId::timer, [](AppContext& c) { (void)timer_set(c, "0.5ms"); }},
      {"tweak_set", GroupId::game_mode,
       [](AppContext& c) { (void)tweak_set(c, "game_mode", engine::item_keys("game_mode").front().second, false); }},
      {"apps_select", GroupId::apps, [](AppContext& c) { (void)apps_select(c, {"steam", "discord"}); }},
  };
}

// A switch-off runs the main-thread command at each of its reads of
// prefs.json, the save of its flag among them: the command then finds the
// group reverted but still switched on, and must neither apply it again nor
// leave the scheme or timer it chose in force.
TEST_F(TuningCommands, AMainThreadCommandBesideASwitchOffLeavesTheGroupOff) {
  for (const MainThreadChange& row : main_thread_changes()) {
    SCOPED_TRACE(row.command);
    const engine::MachineState clean = host_.state();
    const std::string_view group = engine::group_id_text(row.group);
    ASSERT_TRUE(group_set(context_, group, true).ok());
    ASSERT_TRUE(load_group_prefs()[row.group]);
    {
      const testing::AtStateFileReads beside(engine::StateFile::group_prefs, [&] { row.run(context_); });
      ASSERT_TRUE(group_set(context_, group, false).ok());
      EXPECT_GE(beside.runs(), 2u);
    }
    EXPECT_FALSE(load_group_prefs()[row.group]);
    EXPECT_FALSE(has_snapshot(row.group));
    EXPECT_EQ(changes_left(clean), "");
    EXPECT_EQ(timer_.resolution_in_force(), engine::SimTimer::k_base_resolution);
    ASSERT_TRUE(save_group_prefs(GroupPrefs{}).ok());
  }
}

// Runs a second command at one step of a first one, counting the first's
// steps on the thread that builds this object: each ask for a state file's
// path, and each point where a command has read what it decides by and is
// about to change the machine by it.
class AtOwnStep {
 public:
  AtOwnStep(std::size_t at, std::function<void()> command) : second_(std::move(command)) {
    const auto step = [this, at] {
      if (std::this_thread::get_id() != first_) return;
      if (++steps_ == at) second_.run_now();
    };
    engine::set_state_file_path_hook([step](engine::StateFile) { step(); });
    set_decision_point_hook(step);
  }
  AtOwnStep(const AtOwnStep&) = delete;
  AtOwnStep& operator=(const AtOwnStep&) = delete;
  ~AtOwnStep() {
    set_decision_point_hook({});
    engine::set_state_file_path_hook({});
  }

  std::size_t steps() const { return steps_; }

 private:
  testing::SecondCommand second_;
  const std::thread::id first_ = std::this_thread::get_id();
  std::size_t steps_ = 0;
};

// The other way round: the switch-off lands at each step of the main-thread
// command in turn, between its read of the switch and its change among them,
// up to the first of its answer's record, which only reads. Whether it goes
// first or waits for the command, the group ends off and the machine as it
// was.
TEST_F(TuningCommands, ASwitchOffAtEachStepOfAMainThreadCommandLeavesTheGroupOff) {
  for (const MainThreadChange& row : main_thread_changes()) {
    const engine::MachineState clean = host_.state();
    // Each run finds the files as the first did.
    const auto switch_on = [&] {
      std::filesystem::remove(file("tweaks-off.json"));
      return set_group(context_, row.group, true).empty();
    };
    ASSERT_TRUE(switch_on()) << row.command;
    // The command's steps, less those of its answer's record but the first:
    // the record takes as many as a dashboard read right after it.
    std::size_t steps = 0;
    {
      const AtOwnStep counting(0, {});
      row.run(context_);
      steps = counting.steps();
    }
    {
      const AtOwnStep counting(0, {});
      ASSERT_TRUE(build_dashboard_status(context_).ok());
      steps -= counting.steps() - 1;
    }
    ASSERT_TRUE(set_group(context_, row.group, false).empty());
    for (std::size_t step = 1; step <= steps; ++step) {
      SCOPED_TRACE(std::string(row.command) + " at step " + std::to_string(step));
      ASSERT_TRUE(switch_on());
      {
        // The dashboard switch's state step, which takes the switch lock.
        const AtOwnStep beside(step, [&] { (void)set_group(context_, row.group, false); });
        row.run(context_);
      }
      EXPECT_FALSE(load_group_prefs()[row.group]);
      EXPECT_FALSE(has_snapshot(row.group));
      EXPECT_EQ(changes_left(clean), "");
      EXPECT_EQ(timer_.resolution_in_force(), engine::SimTimer::k_base_resolution);
      if (HasFailure()) return;  // the next steps start from what this one left
    }
  }
}

// Queued behind the quit, as the main loop runs it: the quit has put the
// machine back, and the command changes nothing of it.
TEST_F(TuningCommands, AMainThreadCommandAfterTheQuitChangesNothing) {
  for (const MainThreadChange& row : main_thread_changes()) {
    SCOPED_TRACE(row.command);
    const engine::MachineState clean = host_.state();
    ASSERT_TRUE(group_set(context_, engine::group_id_text(row.group), true).ok());
    testing::quit_program(context_);
    engine::close_quit_gate();
    row.run(context_);
    engine::reopen_quit_gate();
    EXPECT_TRUE(load_group_prefs()[row.group]) << "the quit keeps the switch for the next start";
    EXPECT_FALSE(exists("tweaks-snapshot.json"));
    EXPECT_EQ(changes_left(clean), "");
    EXPECT_EQ(timer_.resolution_in_force(), engine::SimTimer::k_base_resolution);
    ASSERT_TRUE(save_group_prefs(GroupPrefs{}).ok());
  }
}

}  // namespace
}  // namespace tarvex::app
