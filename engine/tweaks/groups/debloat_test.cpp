/*
 * Runs the debloat group against a simulated machine, both as plain data and through the whole
 * apply and restore cycle. The item tests compare the table with expected rows written out by
 * hand. The fixture tests copy the machine state first, apply, look at the machine and the stored
 * snapshot, then restore and compare the full state with the copy. Between those steps they change
 * rights, tasks, services or the stored snapshot itself, to show what the restore accepts and what
 * it keeps for later.
 */
#include "engine/tweaks/groups/debloat.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

constexpr const char* k_appraiser = "\\Microsoft\\Windows\\Application Experience\\Microsoft Compatibility Appraiser";
constexpr const char* k_autochk = "\\Microsoft\\Windows\\Autochk\\Proxy";

// A service the host does not have counts as not running.
bool running(const SimHost& host, std::string_view name) {
  const auto service = host.service(name);
  return service && service->state == SimServiceState::Running;
}

// Loads the snapshots again on each call, so a test sees what was stored at that moment. Empty
// when there is no record for the group.
std::optional<Snapshot> stored_debloat() { return load_snapshots().debloat; }

// Follows the order of DEBLOAT_TASKS, the order in which debloat_capture records tasks, so the two
// lists can be compared directly.
std::vector<TaskSnapshot> all_tasks(bool enabled) {
  std::vector<TaskSnapshot> tasks;
  for (const DebloatTask& task : DEBLOAT_TASKS) tasks.push_back({std::string(task.path), enabled});
  return tasks;
}

// Points APPDATA at a temporary directory for the length of each test.
class DebloatGroup : public ::testing::Test {
 protected:
  // Has to be declared before appdata, whose initialiser uses its path. Members are destroyed in
  // reverse, so the directory also outlives the environment change.
  TempDir dir;
  ScopedEnv appdata{"APPDATA", path_to_utf8(dir.path())};
};

// The rows are typed out here instead of being taken from the code under test, so a changed path,
// value or position fails the test.
TEST(DebloatItems, FifteenValuesInOrder) {
  struct Row {
    Hive hive;
    const char* path;
    const char* name;
    std::uint32_t value;
    const char* section;
  };
  constexpr Hive lm = Hive::Hklm;
  constexpr Hive cu = Hive::Hkcu;
  const char* dc = "SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection";
  const char* cc = "SOFTWARE\\Policies\\Microsoft\\Windows\\CloudContent";
  const char* wer = "SOFTWARE\\Policies\\Microsoft\\Windows\\Windows Error Reporting";
  const char* cdm = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager";
  const Row rows[] = {
      {lm, dc, "AllowTelemetry", 0, "telemetry"},
      {lm, dc, "DoNotShowFeedbackNotifications", 1, "telemetry"},
      {lm, cc, "DisableWindowsConsumerFeatures", 1, "content"},
      {lm, cc, "DisableSoftLanding", 1, "content"},
      {lm, wer, "Disabled", 1, "error_reporting"},
      {lm, wer, "DontSendAdditionalData", 1, "error_reporting"},
      {lm, "SYSTEM\\CurrentControlSet\\Services\\DiagTrack", "Start", 4, "services"},
      {lm, "SYSTEM\\CurrentControlSet\\Services\\dmwappushservice", "Start", 4, "services"},
      {lm, "SYSTEM\\CurrentControlSet\\Services\\WerSvc", "Start", 4, "services"},
      {cu, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo", "Enabled", 0, "advertising"},
      {cu, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Siuf\\Rules", "NumberOfSIUFInPeriod", 0, "privacy"},
      {cu, cdm, "SilentInstalledAppsEnabled", 0, "advertising"},
      {cu, cdm, "SubscribedContent-338388Enabled", 0, "advertising"},
      {cu, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "ShowSyncProviderNotifications", 0,
       "advertising"},
      {cu, "SOFTWARE\\Microsoft\\Input\\TIPC", "Enabled", 0, "privacy"},
  };
  const auto items = debloat_items();
  // An assert, not an expect: the loop indexes rows by the size of items, and a longer list would
  // read past its end.
  ASSERT_EQ(items.size(), std::size(rows));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Row& row = rows[i];
    EXPECT_EQ(items[i].hive, row.hive) << row.name;
    EXPECT_EQ(items[i].path, row.path) << row.name;
    EXPECT_EQ(items[i].name, row.name);
    EXPECT_EQ(items[i].value, RegValue::dword(row.value)) << row.name;
    EXPECT_EQ(items[i].section, row.section) << row.name;
    // The first nine rows are under Hklm and need rights; the last six are the user's own.
    EXPECT_EQ(items[i].needs_admin, row.hive == Hive::Hklm) << row.name;
    EXPECT_EQ(items[i].requirement, Requirement{NoRequirement{}});
    EXPECT_EQ(items[i].impact, Impact::Moderate);
  }
  // Samples the texts at the first, ninth and last positions, which would show titles or notes
  // attached to the wrong row.
  EXPECT_EQ(items[0].title_fa, "کاهش سطح تلمتری به حداقل");
  EXPECT_EQ(items[8].section_title, "سرویس‌ها");
  EXPECT_EQ(items[14].note_fa, "ویندوز متن تایپ‌شده و دست‌نویس‌شده را برای شخصی‌سازی جمع‌آوری نمی‌کند.");
}

TEST(DebloatItems, TaskViewsByExactPath) {
  const auto view = debloat_task_view(k_autochk);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->title_fa, "پروکسی Autochk");
  EXPECT_EQ(view->note_fa, "ارسال دادهٔ بررسی دیسک هنگام بوت انجام نمی‌شود.");
  EXPECT_EQ(view->section, "tasks");
  EXPECT_EQ(view->section_title, "کارهای زمان‌بندی‌شده");
  EXPECT_EQ(view->requirement, Requirement{NoRequirement{}});
  // Near misses: another case, a trailing space and an empty path. None may find a view, since the
  // lookup is exact.
  for (const char* other : {"\\microsoft\\windows\\autochk\\proxy", "\\Microsoft\\Windows\\Autochk\\Proxy ", ""}) {
    EXPECT_FALSE(debloat_task_view(other)) << other;
  }
  for (const DebloatTask& task : DEBLOAT_TASKS) EXPECT_TRUE(debloat_task_view(task.path)) << task.path;
}

// Covers four combinations, desktop and laptop, each with and without administrator rights,
// starting from a new host each time.
TEST_F(DebloatGroup, ApplyThenRestoreLeavesBothMachinesAsTheyWere) {
  for (const bool laptop : {false, true}) {
    for (const bool elevated : {true, false}) {
      SCOPED_TRACE(std::string(laptop ? "laptop" : "desktop") + (elevated ? ", elevated" : ", not elevated"));
      SimHost host = laptop ? SimHost::laptop() : SimHost::desktop();
      host.set_elevated(elevated);
      // A copy taken before the apply; comparing the whole state at the end also catches changes
      // to things the test does not name.
      const MachineState before = host.state();
      ASSERT_TRUE(apply_group(host, "debloat", {}));
      const auto snapshot = stored_debloat();
      ASSERT_TRUE(snapshot);
      // This value is under Hkcu, so it is written with or without rights.
      EXPECT_EQ(host.reg_read(Hive::Hkcu, "SOFTWARE\\Microsoft\\Input\\TIPC", "Enabled"), RegValue::dword(0));
      if (elevated) {
        EXPECT_EQ(snapshot->regs.size(), 15u);
        // Only DiagTrack was running beforehand. The other two are recorded as false, so the
        // restore must not start them.
        EXPECT_EQ(snapshot->services,
                  (std::vector<ServiceSnapshot>{{"DiagTrack", true}, {"dmwappushservice", false}, {"WerSvc", false}}));
        EXPECT_EQ(snapshot->tasks, all_tasks(true));
        EXPECT_FALSE(running(host, "DiagTrack"));
        for (const DebloatTask& task : DEBLOAT_TASKS) EXPECT_EQ(host.task_enabled(task.path), false) << task.path;
        EXPECT_EQ(host.reg_read(Hive::Hklm, "SYSTEM\\CurrentControlSet\\Services\\DiagTrack", "Start"),
                  RegValue::dword(4));
      } else {
        // Only the user's values; no hook ran.
        EXPECT_TRUE(snapshot->services.empty());
        EXPECT_TRUE(snapshot->tasks.empty());
        EXPECT_TRUE(running(host, "DiagTrack"));
        EXPECT_EQ(host.task_enabled(k_appraiser), true);
      }
      restore_group(host, "debloat");
      EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
      // Once everything is back, no record may remain, so the snapshot file itself is gone.
      EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
    }
  }
}

// One task is absent and another is already off before the apply; neither may come back enabled.
TEST_F(DebloatGroup, MissingAndDisabledTasks) {
  SimHost host = SimHost::desktop();
  host.remove_task(k_autochk);
  host.add_task(k_appraiser, false);
  const MachineState before = host.state();
  apply_group(host, "debloat", {});
  std::vector<TaskSnapshot> expected = all_tasks(true);
  // Index 0 is the appraiser task, recorded as off. Index 4 is the Autochk task, which no longer
  // exists and so is not recorded at all. Eleven entries remain.
  expected[0].was_enabled = false;
  expected.erase(expected.begin() + 4);
  EXPECT_EQ(stored_debloat()->tasks, expected);
  restore_group(host, "debloat");
  EXPECT_EQ(host.task_enabled(k_appraiser), false);
  // Checks that the result is empty, meaning the task does not exist; a disabled task would give a
  // result holding false and fail here.
  EXPECT_FALSE(host.task_enabled(k_autochk));
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

// Between the two applies a task, a service and a registry value are switched back on, to show
// that the second apply treats tasks differently from the other two.
TEST_F(DebloatGroup, ReapplyStopsServicesAgainAndLeavesTasksAlone) {
  SimHost host = SimHost::desktop();
  const MachineState before = host.state();
  apply_group(host, "debloat", {});
  const Snapshot first = *stored_debloat();
  host.add_task(k_autochk, true);  // something enabled it again
  host.start_service("DiagTrack");
  host.set_reg(Hive::Hkcu, "SOFTWARE\\Microsoft\\Input\\TIPC", "Enabled", RegValue::dword(1));
  apply_group(host, "debloat", {});
  EXPECT_FALSE(running(host, "DiagTrack"));
  // Still enabled, because the first snapshot already describes this task and debloat_apply skips
  // it.
  EXPECT_EQ(host.task_enabled(k_autochk), true);
  EXPECT_EQ(host.reg_read(Hive::Hkcu, "SOFTWARE\\Microsoft\\Input\\TIPC", "Enabled"), RegValue::dword(0));
  // The second apply must not replace the record. Captured anew, it would hold the tweaked values
  // as the originals, and the restore below could not bring the first state back.
  EXPECT_EQ(*stored_debloat(), first);
  restore_group(host, "debloat");
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

// Adds entries to the stored snapshot that do not belong to the group and expects the restore to
// ignore them.
TEST_F(DebloatGroup, RestoreTouchesOnlyTheGroupsOwnServicesAndTasks) {
  SimHost host = SimHost::desktop();
  const char* defrag = "\\Microsoft\\Windows\\Defrag\\ScheduledDefrag";
  host.add_task(defrag, false);
  // Takes the existing service, changes its state and adds it again, so that it is stopped at the
  // start and a wrong restore would show as a running service.
  auto spooler = *host.service("Spooler");
  spooler.state = SimServiceState::Stopped;
  host.add_service(spooler);
  const MachineState before = host.state();
  apply_group(host, "debloat", {});
  GroupSnapshot edited = load_snapshots();
  edited.debloat->tasks.push_back({defrag, true});
  // The path of one of the group's tasks in lower case. The exact comparison treats it as a
  // foreign one.
  edited.debloat->tasks.push_back({"\\microsoft\\windows\\autochk\\proxy", true});
  edited.debloat->services.push_back({"Spooler", true});
  ASSERT_TRUE(save_snapshots(edited).ok());
  restore_group(host, "debloat");
  EXPECT_EQ(host.task_enabled(defrag), false);
  // Also shows that Spooler was not started, since it was stopped in the copied state.
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());

  // The hook checks task paths itself too, whatever it is handed.
  Snapshot planted;
  // Calls the hook directly, so its own path check is tested apart from the filtering done on the
  // way through restore_group.
  planted.tasks.push_back({defrag, true});
  Snapshot not_restored;
  debloat_restore(host, planted, not_restored);
  EXPECT_EQ(host.task_enabled(defrag), false);
  // The foreign task is dropped, not handed back for another try.
  EXPECT_TRUE(not_restored.empty());

  const TaskSnapshot own{k_autochk, true};
  const TaskSnapshot foreign{defrag, true};
  const ServiceSnapshot wer{"WerSvc", true};
  const ServiceSnapshot sysmain{"SysMain", true};
  EXPECT_TRUE(debloat_may_restore(TaskEntry{own}));
  EXPECT_FALSE(debloat_may_restore(TaskEntry{foreign}));
  EXPECT_TRUE(debloat_may_restore(ServiceEntry{wer}));
  EXPECT_FALSE(debloat_may_restore(ServiceEntry{sysmain}));
}

// Applies with rights, restores without them, then restores again with them. The first restore
// must not lose the record of what is still off.
TEST_F(DebloatGroup, RevertWithoutRightsKeepsWhatItCouldNotPutBack) {
  SimHost host = SimHost::desktop();
  const MachineState before = host.state();
  apply_group(host, "debloat", {});
  host.set_elevated(false);
  restore_group(host, "debloat");
  const auto kept = stored_debloat();
  ASSERT_TRUE(kept);
  // Only DiagTrack remains. The other two were not running before the apply, so nothing is owed to
  // them.
  EXPECT_EQ(kept->services, (std::vector<ServiceSnapshot>{{"DiagTrack", true}}));
  // All twelve tasks were on before the apply and are still off, so each one stays recorded.
  EXPECT_EQ(kept->tasks, all_tasks(true));
  EXPECT_FALSE(running(host, "DiagTrack"));
  host.set_elevated(true);
  restore_group(host, "debloat");
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
  // The second restore settles the rest, and with that the record goes away.
  EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
}

}  // namespace
}  // namespace tarvex::engine
