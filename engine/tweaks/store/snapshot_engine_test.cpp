/*
 * The tests apply and revert tweak groups on a simulated machine and compare its whole state, and
 * the snapshot file, with what they were before. Each test points APPDATA at a temporary folder,
 * so the engine's free functions read and write a store of the test's own. That file, not the
 * host, carries records between calls, so tests that loop over several machines must start each
 * round without one. Wrapping hosts forward to the simulated machine while they note the order of
 * changes, look at the disk before a write, or break the file midway. The last tests use seeded
 * random machines and a child process killed during its work.
 */
#include "engine/tweaks/store/snapshot_engine.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <thread>

#include "engine/common/environment.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/common/utf8.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/book_breaking_host.hpp"
#include "engine/test_support/child_process.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/set_aside_record.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/groups/bios_tuner.hpp"
#include "engine/tweaks/groups/game_mode.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

constexpr const char* k_priority_key = "SYSTEM\\CurrentControlSet\\Control\\PriorityControl";
constexpr const char* k_throttling_key = "SYSTEM\\CurrentControlSet\\Control\\Power\\PowerThrottling";
constexpr const char* k_memory_key = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";

// Edits the simulated machine directly instead of asking the host to delete. Values are filed
// under their lower-case name, hence the ascii_lower; a key that does not exist is left missing,
// not created.
void remove_value(SimHost& host, Hive hive, std::string_view path, std::string_view name) {
  host.arrange([&](SimMachine& machine) {
    if (SimRegKey* key = machine.find_key(hive, path)) key->values.erase(ascii_lower(name));
  });
}

// Every item key of both groups exists (values vary), so that a restore,
// which deletes values but never keys, can leave the whole machine equal.
SimHost machine_with_item_keys() {
  SimHost host = SimHost::desktop();
  for (const auto& items : {game_mode_items(), bios_tuner_items()}) {
    for (const RegTweak& item : items) host.create_reg_key(item.hive, item.path);
  }
  return host;
}

// The environment variable is built from the folder's path, so `dir` has to be declared before
// `appdata`. Each test gets a fresh folder and machine, and so begins with no stored group.
class SnapshotEngine : public ::testing::Test {
 protected:
  // Reads the file again on each call and answers a pointer into `store_`, or null when the group
  // is not stored. The next call replaces what an earlier pointer refers to, so a test that
  // compares across calls copies the snapshot. `store_.at` is only as fresh as the last call.
  const Snapshot* stored(std::string_view id) {
    store_ = load_snapshots();
    return group_snapshot(store_, id);
  }
  // A store whose last group is gone leaves no file behind, so a missing file is how the tests see
  // that nothing is recorded any more.
  bool file_exists() const { return std::filesystem::exists(snapshot_path()); }

  TempDir dir;
  ScopedEnv appdata{"APPDATA", path_to_utf8(dir.path())};
  SimHost host = machine_with_item_keys();
  GroupSnapshot store_;
};

TEST_F(SnapshotEngine, GameModeWithoutRightsRecordsEightUserValuesAndPutsThemBack) {
  // Without rights the group still applies in full, since its eight items all lie in the user
  // hive. The two arranged values cover both ways back: ShowStartupPanel is absent and must be
  // deleted again, AutoGameModeEnabled is a text and must return as a text, not as the number the
  // group may write.
  host.set_elevated(false);
  remove_value(host, Hive::Hkcu, "Software\\Microsoft\\GameBar", "ShowStartupPanel");
  host.set_reg(Hive::Hkcu, "Software\\Microsoft\\GameBar", "AutoGameModeEnabled", RegValue::sz("0"));
  const MachineState before = host.state();

  EXPECT_TRUE(apply_group(host, "game_mode", {}));
  const Snapshot* snapshot = stored("game_mode");
  ASSERT_TRUE(snapshot);
  ASSERT_EQ(snapshot->regs.size(), 8u);
  for (const RegSnapshot& reg : snapshot->regs) EXPECT_EQ(reg.hive, Hive::Hkcu) << reg.name;
  // Records stand in the order of the group's items, which is why fixed positions can be checked:
  // 0 is AutoGameModeEnabled, 5 is ShowStartupPanel. An empty `previous` means the value did not
  // exist.
  EXPECT_EQ(snapshot->regs[0].previous, RegValue::sz("0"));
  EXPECT_EQ(snapshot->regs[5].name, "ShowStartupPanel");
  EXPECT_FALSE(snapshot->regs[5].previous);
  for (const RegTweak& item : game_mode_items()) EXPECT_EQ(host.reg_read(item.hive, item.path, item.name), item.value);
  EXPECT_EQ(store_.at.count("game_mode"), 1u);

  restore_group(host, "game_mode");
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
  EXPECT_FALSE(file_exists());
}

// Once the program quits, only restores change the machine.
TEST_F(SnapshotEngine, AClosedQuitGateLetsRestoresRunButNoApply) {
  const MachineState before = host.state();
  EXPECT_TRUE(apply_group(host, "game_mode", {}));
  close_quit_gate();
  restore_all_groups(host);
  // With the gate closed an apply still answers true although it does nothing; the state and file
  // checks at the end are what show that neither of these calls wrote or recorded.
  EXPECT_TRUE(apply_group(host, "game_mode", {}));
  EXPECT_TRUE(apply_group(host, "bios_tuner", {}));
  (void)apply_groups(host, GameProfile{"steam:1", "Game", {"bios_tuner", "game_mode"}});
  // The gate is not part of the fixture, so it has to be opened again or later tests in this
  // process would apply nothing. The checks above are all non-fatal, so this line is reached even
  // when one fails.
  reopen_quit_gate();
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
  EXPECT_FALSE(file_exists());
}

TEST_F(SnapshotEngine, SwitchedOffKeysAreNeitherRecordedNorWritten) {
  SwitchedOffKeys all;
  for (const auto& [view, key] : item_keys("game_mode")) all.insert(key);
  const MachineState before = host.state();
  // With every item switched off there is nothing to do, which counts as success: true is
  // answered, yet no snapshot is stored.
  EXPECT_TRUE(apply_group(host, "game_mode", all));
  EXPECT_EQ(host.state(), before);
  EXPECT_FALSE(stored("game_mode"));

  // A key is the hive, path and value name in lower case, parted by bars. If it matched no item,
  // eight values would be recorded below instead of seven.
  SwitchedOffKeys toast = {"hkcu|software\\microsoft\\windows\\currentversion\\pushnotifications|toastenabled"};
  restore_group(host, "game_mode");
  host.set_reg(Hive::Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\PushNotifications", "ToastEnabled",
               RegValue::dword(1));
  apply_group(host, "game_mode", toast);
  EXPECT_EQ(host.reg_read(Hive::Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\PushNotifications", "ToastEnabled"),
            RegValue::dword(1));
  ASSERT_TRUE(stored("game_mode"));
  EXPECT_EQ(stored("game_mode")->regs.size(), 7u);
  for (const RegSnapshot& reg : stored("game_mode")->regs) EXPECT_NE(reg.name, "ToastEnabled");
  EXPECT_EQ(host.reg_read(Hive::Hkcu, "Software\\Microsoft\\GameBar", "ShowStartupPanel"), RegValue::dword(0));
}

TEST_F(SnapshotEngine, ReapplyKeepsTheFirstSnapshotAndTime) {
  // The second apply runs while the machine already holds the group's own values. Capturing again
  // at that point would replace this 7 in the record, and the user's value would be lost.
  host.set_reg(Hive::Hkcu, "Software\\Microsoft\\GameBar", "AllowAutoGameMode", RegValue::dword(7));
  const MachineState before = host.state();
  apply_group(host, "game_mode", {});
  const Snapshot first = *stored("game_mode");
  // A time far in the past makes a fresh stamp visible: had the re-apply written the current time,
  // the entry could not still read 1000.
  store_.at["game_mode"] = 1000;
  ASSERT_TRUE(save_snapshots(store_).ok());
  apply_group(host, "game_mode", {});
  EXPECT_EQ(*stored("game_mode"), first);
  EXPECT_EQ(store_.at.at("game_mode"), 1000u);
  restore_group(host, "game_mode");
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

TEST_F(SnapshotEngine, BiosTunerNeedsRightsAndEnoughMemoryForPaging) {
  host.set_elevated(false);
  const MachineState before = host.state();
  apply_group(host, "bios_tuner", {});
  EXPECT_EQ(host.state(), before);
  EXPECT_FALSE(file_exists());

  host.set_elevated(true);
  // With 8192 MB the paging item does not apply, so two of the three values are recorded and
  // DisablePagingExecutive keeps its 0. The same group records three once the memory is 32768 MB,
  // as a later test shows.
  host.set_memory_mb(8192);
  host.set_reg(Hive::Hklm, k_memory_key, "DisablePagingExecutive", RegValue::dword(0));
  apply_group(host, "bios_tuner", {});
  const Snapshot* snapshot = stored("bios_tuner");
  ASSERT_TRUE(snapshot);
  ASSERT_EQ(snapshot->regs.size(), 2u);
  EXPECT_EQ(snapshot->regs[0].name, "Win32PrioritySeparation");
  EXPECT_EQ(snapshot->regs[1].name, "PowerThrottlingOff");
  EXPECT_EQ(host.reg_read(Hive::Hklm, k_priority_key, "Win32PrioritySeparation"), RegValue::dword(38));
  EXPECT_EQ(host.reg_read(Hive::Hklm, k_throttling_key, "PowerThrottlingOff"), RegValue::dword(1));
  EXPECT_EQ(host.reg_read(Hive::Hklm, k_memory_key, "DisablePagingExecutive"), RegValue::dword(0));
}

TEST_F(SnapshotEngine, RestoreLeavesValuesButNotTheKeysAWriteCreated) {
  // The key is missing at the start, so the apply has to create it. The revert then deletes the
  // value and leaves the empty key, which is why other tests create the keys beforehand or
  // disregard new empty ones when they compare.
  host.remove_reg_key(Hive::Hklm, k_throttling_key);
  apply_group(host, "bios_tuner", {});
  restore_group(host, "bios_tuner");
  EXPECT_TRUE(host.reg_key_exists(Hive::Hklm, k_throttling_key));
  EXPECT_FALSE(host.reg_read(Hive::Hklm, k_throttling_key, "PowerThrottlingOff"));
  EXPECT_FALSE(file_exists());
}

TEST_F(SnapshotEngine, RestoringWhatWasNeverAppliedTouchesNothing) {
  const MachineState before = host.state();
  // gpu is a tracked group that has no snapshot here, while timer and nope are not tracked at all;
  // a revert treats both alike and must not create a file.
  restore_group(host, "gpu");
  restore_group(host, "timer");
  restore_groups(host, {"game_mode", "nope"});
  EXPECT_EQ(host.state(), before);
  EXPECT_FALSE(file_exists());
  EXPECT_FALSE(apply_group(host, "timer", {}));
  EXPECT_FALSE(apply_group(host, "islc", {}));
  EXPECT_FALSE(apply_group(host, "", {}));
  EXPECT_FALSE(file_exists());

  // An `at` entry alone is dropped, and the file then goes with it.
  GroupSnapshot only_time;
  // The empty game_mode snapshot keeps the file alive after gpu's time entry is dropped, so the
  // two steps can be told apart: the first revert rewrites the file, the second removes it.
  only_time.game_mode = Snapshot{};
  only_time.at = {{"gpu", 5}, {"game_mode", 6}};
  ASSERT_TRUE(save_snapshots(only_time).ok());
  restore_group(host, "gpu");
  EXPECT_EQ(load_snapshots().at.count("gpu"), 0u);
  restore_group(host, "game_mode");
  EXPECT_FALSE(file_exists());
}

TEST_F(SnapshotEngine, RestoreAllLeavesNoFile) {
  const MachineState before = host.state();
  apply_group(host, "game_mode", {});
  apply_group(host, "bios_tuner", {});
  // Makes sure both groups were really stored; without this, a revert that had nothing to do would
  // pass the checks below.
  ASSERT_EQ(applied_groups(load_snapshots()).size(), 2u);
  restore_all_groups(host);
  EXPECT_FALSE(file_exists());
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

TEST_F(SnapshotEngine, RestoreAllPutsSharedValuesBackInReverseOrder) {
  // game_mode and gpu both write GameDVR_Enabled; gpu, applied second, records
  // game_mode's value, so restoring in apply order would keep that one.
  constexpr const char* k_store = "System\\GameConfigStore";
  // The user's 1 differs from the 0 both groups write, so the final check can tell the user's
  // value from one left by a group.
  ASSERT_TRUE(host.reg_write(Hive::Hkcu, k_store, "GameDVR_Enabled", RegValue::dword(1)));
  const MachineState before = host.state();
  apply_group(host, "game_mode", {});
  apply_group(host, "gpu", {});
  ASSERT_EQ(host.reg_read(Hive::Hkcu, k_store, "GameDVR_Enabled"), RegValue::dword(0));
  restore_all_groups(host);
  EXPECT_EQ(host.reg_read(Hive::Hkcu, k_store, "GameDVR_Enabled"), RegValue::dword(1));
  EXPECT_FALSE(file_exists());
}

// Runs "+group" (apply), "-group" (restore) and "*" (restore all) in order.
void run_steps(Host& host, std::string_view steps) {
  // Cuts at single spaces. For the last step `find` answers npos, which `min` turns into the
  // length. With "+gpu *" the first step ends at 4 and the next starts at 5; that one ends at 6,
  // `at` becomes 7 and the loop stops. Two spaces in a row would give an empty step, which `front`
  // does not allow.
  std::size_t at = 0;
  while (at < steps.size()) {
    const std::size_t end = std::min(steps.find(' ', at), steps.size());
    const std::string_view step = steps.substr(at, end - at);
    if (step == "*") {
      restore_all_groups(host);
    } else if (step.front() == '+') {
      apply_group(host, step.substr(1), {});
    } else {
      restore_group(host, step.substr(1));
    }
    at = end + 1;
  }
}

TEST_F(SnapshotEngine, SharedValuesComeBackInEveryOrderOfSwitching) {
  // game_mode and gpu both write the two capture values; services and
  // debloat both stop DiagTrack. Whatever the order, the last group out puts
  // back what the user had.
  constexpr const char* k_store = "System\\GameConfigStore";
  constexpr const char* k_dvr = "Software\\Microsoft\\Windows\\CurrentVersion\\GameDVR";
  // In the first sequence game_mode records the user's 1 and writes 0. gpu then finds 0 but
  // records the 1 from game_mode's record. Reverting game_mode leaves the 0, because gpu still
  // holds the value, and reverting gpu writes the 1. Repeated applies in the other sequences check
  // that a re-apply in between does not disturb this.
  const char* sequences[] = {
      "+game_mode +gpu -game_mode -gpu",
      "+game_mode +gpu -gpu -game_mode",
      "+gpu +game_mode -gpu -game_mode",
      "+gpu +game_mode -game_mode -gpu",
      "+game_mode +gpu +gpu -game_mode +game_mode +gpu -gpu -game_mode",
      "+gpu +game_mode +gpu *",
      "+game_mode +gpu -game_mode +game_mode *",
      "+debloat +services +services -debloat -services",
      "+services +debloat +services -services -debloat",
      "+debloat +services +services *",
      "+debloat +services -debloat +services *",
      "+services +debloat -services +services +debloat *",
      "+game_mode +debloat +gpu +services -game_mode +services -debloat -gpu -services",
  };
  for (const char* steps : sequences) {
    SCOPED_TRACE(steps);
    // A new machine for each sequence, used in place of the fixture's `host`, so one failing
    // sequence cannot spoil the start of the next.
    SimHost machine = machine_with_item_keys();
    ASSERT_EQ(machine.reg_read(Hive::Hkcu, k_store, "GameDVR_Enabled"), RegValue::dword(1));
    ASSERT_EQ(machine.reg_read(Hive::Hkcu, k_dvr, "AppCaptureEnabled"), RegValue::dword(1));
    ASSERT_EQ(machine.service_running("DiagTrack"), true);
    const MachineState before = machine.state();
    run_steps(machine, steps);
    EXPECT_EQ(machine.reg_read(Hive::Hkcu, k_store, "GameDVR_Enabled"), RegValue::dword(1));
    EXPECT_EQ(machine.reg_read(Hive::Hkcu, k_dvr, "AppCaptureEnabled"), RegValue::dword(1));
    EXPECT_EQ(machine.service_running("DiagTrack"), true);
    // The prepared machine has only the keys of game_mode and bios_tuner. Keys created by the
    // other groups stay behind after a revert, so empty ones that were not there before are taken
    // out of the comparison.
    const MachineState after = without_created_empty_keys(machine.state(), before);
    EXPECT_EQ(after, before) << state_difference(before, after);
    EXPECT_FALSE(file_exists());
    // Clears what a failed sequence may have left; after a good one the file is already gone and
    // the call does nothing.
    std::filesystem::remove(snapshot_path());
  }
}

TEST_F(SnapshotEngine, ASharedValueOneGroupHasSwitchedOffIsHeldOnlyByTheGroupThatWritesIt) {
  // game_mode with GameDVR_Enabled switched off never writes it, so gpu's
  // revert must not leave gpu's value there for game_mode to hold.
  constexpr const char* k_store = "System\\GameConfigStore";
  const SwitchedOffKeys dvr_off{tweak_key(Hive::Hkcu, k_store, "GameDVR_Enabled")};
  using Apply = std::pair<const char*, SwitchedOffKeys>;
  const Apply gpu{"gpu", {}};
  const Apply game_mode{"game_mode", dvr_off};
  // Both orders matter: with gpu first, game_mode is applied while another group holds the value;
  // with game_mode first, gpu must find no record of it there and capture the machine's own 1.
  for (const std::array<Apply, 2>& order : {std::array{gpu, game_mode}, std::array{game_mode, gpu}}) {
    SCOPED_TRACE(std::string(order[0].first) + " first");
    SimHost machine = machine_with_item_keys();
    ASSERT_EQ(machine.reg_read(Hive::Hkcu, k_store, "GameDVR_Enabled"), RegValue::dword(1));
    for (const auto& [group, off] : order) ASSERT_TRUE(apply_group(machine, group, off)) << group;
    // game_mode is still stored at this point, but its snapshot does not name GameDVR_Enabled, so
    // being stored is not enough to hold the value and gpu puts the 1 back at once.
    restore_group(machine, "gpu");
    EXPECT_EQ(machine.reg_read(Hive::Hkcu, k_store, "GameDVR_Enabled"), RegValue::dword(1));
    restore_group(machine, "game_mode");
    EXPECT_EQ(machine.reg_read(Hive::Hkcu, k_store, "GameDVR_Enabled"), RegValue::dword(1));
    EXPECT_FALSE(file_exists());
    std::filesystem::remove(snapshot_path());
  }
}

TEST_F(SnapshotEngine, SharedValueOfAnOlderFileGoesToTheGroupAppliedFirst) {
  // Written before shared values were handed on: gpu, applied later, recorded
  // game_mode's 0 instead of the user's 1.
  constexpr const char* k_store = "System\\GameConfigStore";
  ASSERT_TRUE(apply_group(host, "game_mode", {}));
  ASSERT_TRUE(apply_group(host, "gpu", {}));
  GroupSnapshot older = load_snapshots();
  for (RegSnapshot& reg : older.gpu->regs) {
    if (reg.name == "GameDVR_Enabled") reg.previous = RegValue::dword(0);
  }
  // The times decide whose record counts as the user's: game_mode at 100 came before gpu at 200,
  // so its 1 wins over gpu's edited 0.
  older.at = {{"game_mode", 100}, {"gpu", 200}};
  ASSERT_TRUE(save_snapshots(older).ok());
  // gpu still holds the value, so the machine keeps 0 and game_mode's recorded 1 is handed to gpu
  // in place of the 0 there. The later revert of gpu can then write the 1.
  restore_group(host, "game_mode");
  EXPECT_EQ(host.reg_read(Hive::Hkcu, k_store, "GameDVR_Enabled"), RegValue::dword(0));
  restore_group(host, "gpu");
  EXPECT_EQ(host.reg_read(Hive::Hkcu, k_store, "GameDVR_Enabled"), RegValue::dword(1));
}

TEST_F(SnapshotEngine, ElevatedReapplyMakesTheChangesASnapshotWithoutRightsLacks) {
  // Started without rights first (start with Windows), then elevated: the
  // machine and the snapshot end as one elevated apply leaves them, and the
  // revert puts everything back. Every group with administrator-only work.
  for (const GroupId id : k_tracked_groups) {
    if (id == GroupId::apps) continue;  // it needs no rights at all
    const std::string_view group = group_id_text(id);
    SCOPED_TRACE(std::string(group));
    SimHost once = machine_with_item_keys();
    ASSERT_TRUE(apply_group(once, group, {}));
    // The snapshot is copied out here because the loaded record is a temporary that ends with this
    // statement; a pointer into it would dangle.
    const std::optional<Snapshot> fresh = *snapshot_field(load_snapshots(), id);
    // Both machines share one store file. If it stayed, the second machine's first apply would
    // count as a re-apply over the first machine's record.
    std::filesystem::remove(snapshot_path());

    SimHost twice = machine_with_item_keys();
    const MachineState before = twice.state();
    twice.set_elevated(false);
    ASSERT_TRUE(apply_group(twice, group, {}));
    twice.set_elevated(true);
    ASSERT_TRUE(apply_group(twice, group, {}));
    EXPECT_EQ(twice.state(), once.state()) << state_difference(once.state(), twice.state());
    const Snapshot* kept = stored(group);
    // A group may have nothing to record on this machine. The two ways of applying must then agree
    // on that too, and there is no snapshot to compare.
    ASSERT_EQ(kept != nullptr, fresh.has_value());
    if (kept) {
      // Registry records are compared by number only, while services, tasks and the power plan
      // must match in full. That the registry values themselves are right is shown by the revert
      // below.
      EXPECT_EQ(kept->regs.size(), fresh->regs.size());
      EXPECT_EQ(kept->services, fresh->services);
      EXPECT_EQ(kept->tasks, fresh->tasks);
      EXPECT_EQ(kept->power_plan, fresh->power_plan);
    }
    restore_group(twice, group);
    const MachineState after = without_created_empty_keys(twice.state(), before);
    EXPECT_EQ(after, before) << state_difference(before, after);
    EXPECT_FALSE(file_exists());
  }
}

TEST_F(SnapshotEngine, PresetsApplyOnlyWhatIsNotAppliedYet) {
  const MachineState before = host.state();
  const GameProfile preset{"steam:1", "Game", {"bios_tuner", "timer", "game_mode"}};
  // The answer follows the table, not the preset: bios_tuner is listed first but comes second, and
  // timer drops out because it is not tracked.
  EXPECT_EQ(apply_groups(host, preset), (std::vector<GroupId>{GroupId::game_mode, GroupId::bios_tuner}));
  const std::string file = testing::read_file(snapshot_path());
  EXPECT_TRUE(apply_groups(host, preset).empty());
  // Comparing the bytes catches more than the group list would, such as a time entry stamped again
  // for a group that was already applied.
  EXPECT_EQ(testing::read_file(snapshot_path()), file);
  restore_groups(host, preset.groups);
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
  EXPECT_FALSE(file_exists());
}

// Records the order of registry writes and deletes.
class RecordingHost : public testing::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  bool reg_write(Hive hive, std::string_view path, std::string_view name, const RegValue& value) override {
    // The name is noted before the call is passed on, so an attempt counts even if the machine
    // refuses it. Writes and deletes share one list, which keeps their order relative to each
    // other.
    names.emplace_back(name);
    return inner_.reg_write(hive, path, name, value);
  }
  bool reg_delete_value(Hive hive, std::string_view path, std::string_view name) override {
    names.emplace_back(name);
    return inner_.reg_delete_value(hive, path, name);
  }
  std::vector<std::string> names;
};

TEST_F(SnapshotEngine, RestoreGroupsRevertsTheLastListedFirst) {
  apply_group(host, "game_mode", {});
  apply_group(host, "bios_tuner", {});
  // Wrapped only after the applies, so the list holds the revert alone: three values of bios_tuner
  // and eight of game_mode, 11 in all. Within a group, too, the last value goes back first.
  RecordingHost recording(host);
  restore_groups(recording, {"game_mode", "bios_tuner"});
  ASSERT_EQ(recording.names.size(), 11u);
  EXPECT_EQ(recording.names.front(), "DisablePagingExecutive");  // bios_tuner, its last value first
  EXPECT_EQ(recording.names.back(), "AutoGameModeEnabled");
}

TEST_F(SnapshotEngine, CorruptFileIsSetAsideAndReplacedByTheNewRecord) {
  // The text breaks off inside a list, so it cannot be parsed. It names bios_tuner, which lets the
  // check below show that nothing of it was carried into the new record.
  testing::write_file(snapshot_path(), "{\"bios_tuner\":{\"regs\":[");
  apply_group(host, "game_mode", {});
  const SnapshotFileRead read = read_snapshot_file();
  ASSERT_EQ(read.state, SnapshotFileState::Valid);
  EXPECT_EQ(applied_groups(read.store).size(), 1u);
  EXPECT_TRUE(read.store.game_mode);
  std::vector<std::string> aside;
  for (const auto& entry : std::filesystem::directory_iterator(snapshot_path().parent_path())) {
    const std::string name = path_to_utf8(entry.path().filename());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    if (name.rfind("tweaks-snapshot-unreadable-", 0) == 0) aside.push_back(testing::read_file(entry.path()));
  }
  EXPECT_EQ(aside, std::vector<std::string>{"{\"bios_tuner\":{\"regs\":["});
}

// Losing the previous values a store holds is the worst that can happen: a
// store that cannot be read (its content unknown) or, unreadable, cannot be
// set aside is never written over, so no group applies.
TEST_F(SnapshotEngine, AStoreThatCannotBeReadOrSetAsideIsNeverWrittenOverAndNoGroupApplies) {
  using testing::HeldFile;
  ASSERT_TRUE(apply_group(host, "bios_tuner", {}));
  const std::string valid = testing::read_file(snapshot_path());
  // The first row has good content that cannot be opened, the second has broken content that can
  // be read but not moved away. Each row expects its own log text, so a refusal for the other
  // reason does not pass.
  const struct {
    std::string bytes;
    HeldFile::Against against;
    const char* logged;
  } rows[] = {
      {valid, HeldFile::Against::reads, "snapshot store: tweaks-snapshot.json could not be read: "},
      {"{\"gpu\":", HeldFile::Against::moves, "state file: tweaks-snapshot.json is unreadable and could not be set aside: "},
  };
  for (const auto& row : rows) {
    testing::write_file(snapshot_path(), row.bytes);
    const MachineState before = host.state();
    testing::DiagnosticLines log;
    {
      // The hold ends with this block, before the file's bytes are read for the comparison; in the
      // first row that read would otherwise fail as well.
      const HeldFile held(snapshot_path(), row.against);
      EXPECT_FALSE(apply_group(host, "game_mode", {})) << row.logged;
      restore_all_groups(host);
    }
    EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
    EXPECT_EQ(testing::read_file(snapshot_path()), row.bytes);
    EXPECT_TRUE(testing::set_aside_copies(snapshot_path()).empty()) << row.logged;
    // Must be fatal, since the next line looks at the first log line.
    ASSERT_FALSE(log.lines().empty()) << row.logged;
    EXPECT_TRUE(log.lines()[0].starts_with(row.logged)) << log.lines()[0];
  }
}

TEST_F(SnapshotEngine, NothingIsWrittenWhenThePreviousValuesCannotBeKept) {
  // The data folder cannot be made: a file stands where it would be. The
  // apply fails, so the caller does not mark the group on.
  testing::write_file(dir / "Tarvex", "not a folder");
  const MachineState before = host.state();
  EXPECT_FALSE(apply_group(host, "game_mode", {}));
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

// Before the first write of a group, the file on disk already holds the
// values that write is about to replace.
class DiskCheckingHost : public testing::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  bool reg_write(Hive hive, std::string_view path, std::string_view name, const RegValue& value) override {
    // This runs inside an apply, with the store lock already held by the same thread. Reading the
    // file directly is fine, but an engine operation called from here would try to take that lock
    // a second time.
    const GroupSnapshot on_disk = load_snapshots();
    bool recorded = false;
    for (const auto& [id, snapshot] : applied_groups(on_disk)) {
      // Hive, path and name must all match, whichever stored group holds the record.
      for (const RegSnapshot& reg : snapshot.regs) recorded |= reg.hive == hive && reg.path == path && reg.name == name;
    }
    if (!recorded) unrecorded.emplace_back(name);
    return inner_.reg_write(hive, path, name, value);
  }
  std::vector<std::string> unrecorded;
};

TEST_F(SnapshotEngine, PreviousValuesReachTheDiskBeforeTheFirstWrite) {
  DiskCheckingHost checking(host);
  apply_group(checking, "game_mode", {});
  apply_groups(checking, GameProfile{"steam:1", "Game", {"bios_tuner"}});
  // `front` is evaluated only when the expectation fails, and then the list has an entry.
  EXPECT_TRUE(checking.unrecorded.empty()) << checking.unrecorded.front();
}

TEST_F(SnapshotEngine, FailedPutBacksStayStoredForALaterRun) {
  const MachineState before = host.state();
  apply_group(host, "game_mode", {});
  apply_group(host, "bios_tuner", {});
  const Snapshot bios = *stored("bios_tuner");

  host.set_elevated(false);
  // Groups fail separately: game_mode has only user values and is fully reverted, while
  // bios_tuner's machine values need rights. Its record and time must survive unchanged, since
  // they are all a later run has to go by.
  restore_all_groups(host);
  EXPECT_FALSE(stored("game_mode"));  // user values went back
  ASSERT_TRUE(stored("bios_tuner"));  // machine values could not
  EXPECT_EQ(*stored("bios_tuner"), bios);
  EXPECT_EQ(store_.at.count("bios_tuner"), 1u);

  host.set_elevated(true);
  restore_group(host, "bios_tuner");
  EXPECT_FALSE(file_exists());
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

TEST_F(SnapshotEngine, RestoreWritesOnlyWhatTheGroupCouldHaveChanged) {
  const MachineState before_apply = host.state();
  apply_group(host, "game_mode", {});
  GroupSnapshot edited = load_snapshots();
  // The entries added here name targets that are not game_mode's: a start-up value, a value of
  // bios_tuner, a service, a task and a power plan. A revert that followed the file blindly would
  // change the machine for them.
  edited.game_mode->regs.push_back(
      {Hive::Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Planted", RegValue::sz("C:\\evil.exe")});
  // An empty `previous` asks for a deletion, so following this entry would remove a value that
  // exists.
  edited.game_mode->regs.push_back({Hive::Hklm, k_priority_key, "Win32PrioritySeparation", std::nullopt});
  edited.game_mode->services.push_back({"Spooler", true});
  edited.game_mode->tasks.push_back({"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag", true});
  edited.game_mode->power_plan = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
  // A catalogued value in another letter case is the same value.
  edited.game_mode->regs[0].path = "software\\microsoft\\GAMEBAR";
  ASSERT_TRUE(save_snapshots(edited).ok());

  restore_group(host, "game_mode");
  EXPECT_EQ(host.state(), before_apply) << state_difference(before_apply, host.state());
  // Entries outside the group are dropped and not kept as failed put-backs; otherwise the group
  // would stay stored and the file would remain.
  EXPECT_FALSE(file_exists());
}

TEST_F(SnapshotEngine, ReapplyRecordsValuesThatBecameWritable) {
  host.set_memory_mb(8192);
  const MachineState before = host.state();
  apply_group(host, "bios_tuner", {});
  ASSERT_EQ(stored("bios_tuner")->regs.size(), 2u);
  const std::uint64_t first_time = store_.at.at("bios_tuner");

  // More memory now: the paging value is written, so it is recorded first.
  host.set_memory_mb(32768);
  apply_group(host, "bios_tuner", {});
  ASSERT_EQ(stored("bios_tuner")->regs.size(), 3u);
  // The added record joins the existing snapshot, so the group still counts as applied since the
  // first time.
  EXPECT_EQ(store_.at.at("bios_tuner"), first_time);
  EXPECT_EQ(host.reg_read(Hive::Hklm, k_memory_key, "DisablePagingExecutive"), RegValue::dword(1));

  restore_group(host, "bios_tuner");
  // `before` was taken with 8192 MB, so the memory size has to be set back for the states to
  // match.
  host.set_memory_mb(8192);
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

// A refresh group of this test's own: one machine value, one user value, and
// a hook that records and writes a machine value of its own.
constexpr const char* k_hook_key = "SYSTEM\\Test\\Hook";

// One value lies in each hive, so a run without rights can reach only the user's one.
std::vector<RegTweak> refresh_items() {
  return {RegTweak{NoRequirement{}, "a", "a", "s", "s", Impact::Moderate, RegValue::dword(1), "SYSTEM\\Test", "Machine",
                   Hive::Hklm, true},
          RegTweak{NoRequirement{}, "b", "b", "s", "s", Impact::Moderate, RegValue::dword(1), "Software\\Test", "User",
                   Hive::Hkcu, false}};
}
// Adds its record after those of the items, which makes it the last one in the snapshot; a test
// below relies on that position.
void hook_capture(Host& host, Snapshot& snapshot) {
  snapshot.regs.push_back({Hive::Hklm, k_hook_key, "Value", host.reg_read(Hive::Hklm, k_hook_key, "Value")});
}
// Writes 9, which differs from the 7 the tests arrange, so a capture taken after this write can be
// told from one taken before it.
void hook_apply(Host& host, const Snapshot*, ApplyJournal&) { host.reg_write(Hive::Hklm, k_hook_key, "Value", RegValue::dword(9)); }
// Claims the hook's value for the group. It is not among the items, so without this claim a revert
// would not be allowed to touch it and the 9 would stay. Entries that are not registry values give
// a null pointer and are refused.
bool hook_targets(const RestoreEntry& entry) {
  const auto* reg = std::get_if<RegEntry>(&entry);
  return reg && reg->reg.hive == Hive::Hklm && reg->reg.path == k_hook_key && reg->reg.name == "Value";
}
// The id only chooses the snapshot field, so these tests store under gpu although the items and
// hooks have nothing to do with the real gpu group.
const TweakGroup k_refresh_row{"gpu",      no_profiles,  always_needs_admin, refresh_items, hook_capture,
                               hook_apply, no_restore,   true,               true,          false,
                               hook_targets};

TEST_F(SnapshotEngine, ReapplyWithoutRightsKeepsWhatARefreshCouldNotCapture) {
  host.set_reg(Hive::Hklm, "SYSTEM\\Test", "Machine", RegValue::dword(5));
  host.set_reg(Hive::Hkcu, "Software\\Test", "User", RegValue::dword(6));
  host.set_reg(Hive::Hklm, k_hook_key, "Value", RegValue::dword(7));
  const MachineState before = host.state();
  engine_rows::apply_row(host, k_refresh_row, {});
  const Snapshot first = *stored("gpu");
  ASSERT_EQ(first.regs.size(), 3u);

  host.set_elevated(false);
  engine_rows::apply_row(host, k_refresh_row, {});
  // A fresh capture without rights would hold the user value alone, and the records for 5 and 7 in
  // the machine hive would be lost.
  EXPECT_EQ(*stored("gpu"), first);

  // Elevated again, the refresh puts the values back and captures afresh.
  host.set_elevated(true);
  engine_rows::apply_row(host, k_refresh_row, {});
  // The refresh captures 5, 6 and 7 again only because it put them back first. Captured from the
  // applied machine, the record would hold 1, 1 and 9.
  EXPECT_EQ(*stored("gpu"), first);
  engine_rows::restore_row(host, k_refresh_row);
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
  EXPECT_FALSE(file_exists());
}

TEST_F(SnapshotEngine, RefreshKeepsOlderRecordsOfValuesItCouldNotPutBack) {
  // The keys exist but their values do not, so undoing the two items means deleting, while undoing
  // the hook means writing 7. That is why both kinds of change are made to fail below.
  host.create_reg_key(Hive::Hklm, "SYSTEM\\Test");
  host.create_reg_key(Hive::Hkcu, "Software\\Test");
  host.set_reg(Hive::Hklm, k_hook_key, "Value", RegValue::dword(7));
  const MachineState before = host.state();
  engine_rows::apply_row(host, k_refresh_row, {});
  // The hook's value cannot be put back during the refresh.
  host.set_failing("reg_delete_value", true);
  host.set_failing("reg_write", true);
  engine_rows::apply_row(host, k_refresh_row, {});
  host.set_failing("reg_delete_value", false);
  host.set_failing("reg_write", false);
  const Snapshot* snapshot = stored("gpu");
  ASSERT_TRUE(snapshot);
  // The put-back failed, so the machine still holds 9 when the refresh captures. The older record
  // of 7 has to win, or the user's value would be gone for good.
  EXPECT_EQ(snapshot->regs.back().previous, RegValue::dword(7));
  engine_rows::restore_row(host, k_refresh_row);
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

TEST_F(SnapshotEngine, AdapterTuningRefusesBadSubkeysWithoutLocking) {
  const auto lock = lock_snapshots();
  // Runs on another thread because the test holds the lock itself: a call that waited for it would
  // not finish, and the time limit below would report that.
  auto answer = std::async(std::launch::async, [this] {
    bool any = false;
    // `|=` does not stop at the first true, so each text is tried: a letter among digits, too
    // short, too long, empty, and four characters ending in a space.
    for (const char* subkey : {"12a4", "001", "00001", "", "000 "}) any |= tune_adapter(host, subkey);
    return any;
  });
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(answer.get());
}

// A re-apply or revert the store cannot record, whether the file is held
// from the start or broken at the first registry change, leaves the machine
// and the file as they were; one that succeeds leaves a store that says what
// the machine holds. Every tracked group, a refresh one re-applied too.
TEST_F(SnapshotEngine, AChangeTheStoreCannotRecordLeavesTheMachineAsItWas) {
  const MachineState untouched = host.state();
  for (const GroupId id : k_tracked_groups) {
    const std::string_view text = group_id_text(id);
    // Groups that store nothing on this machine have no record to protect and are passed over.
    if (!apply_group(host, text, {}) || !stored(text)) continue;
    // A refresh saves only what differs from the record: one value out of
    // reach at first is recorded by a refresh.
    const bool refresh = group_row(id).refresh_on_reapply && stored(text)->regs.size() > 1;
    // Taking the last record out gives the refresh something new to save; a refresh with an
    // unchanged record would not touch the file, and the failure would not occur. At least one
    // record remains, so the group still counts as stored.
    std::optional<RegSnapshot> dropped;
    if (refresh) {
      GroupSnapshot edited = load_snapshots();
      std::vector<RegSnapshot>& regs = snapshot_field(edited, id)->value().regs;
      dropped = regs.back();
      regs.pop_back();
      ASSERT_TRUE(save_snapshots(edited).ok());
    }
    const MachineState applied = host.state();
    const std::string file = testing::read_file(snapshot_path());
    // Checks both sides at once, since a machine that changed under an unchanged file, or the
    // reverse, would leave a record that no longer fits.
    const auto unchanged = [&](std::string_view step) {
      EXPECT_EQ(host.state(), applied) << text << " " << step << ":\n" << state_difference(applied, host.state());
      EXPECT_EQ(testing::read_file(snapshot_path()), file) << text << " " << step;
    };
    if (refresh) {
      {
        // The file can still be read but not replaced, so the operation gets past loading and
        // fails when it saves.
        const testing::HeldFile held(snapshot_path(), testing::HeldFile::Against::moves);
        EXPECT_FALSE(apply_group(host, text, {})) << text;
      }
      unchanged("re-applied over a held store");
      // Here the file is good until the first registry change, so the refusal comes only after
      // values have begun to go back, and these have to be written again.
      testing::FileBreakingHost breaking(host, snapshot_path());
      const bool reapplied = apply_group(breaking, text, {});
      // The file has to be usable again before `unchanged` reads it. The result is kept in a
      // variable so that it can be checked afterwards.
      breaking.give_back();
      EXPECT_FALSE(reapplied) << text;
      unchanged("re-applied over a store broken midway");
    }
    {
      const testing::HeldFile held(snapshot_path(), testing::HeldFile::Against::moves);
      EXPECT_FALSE(restore_group_recorded(host, text).ok()) << text;
    }
    unchanged("reverted over a held store");
    testing::FileBreakingHost breaking(host, snapshot_path());
    const Status reverted = restore_group_recorded(breaking, text);
    const bool broke = breaking.broken();
    breaking.give_back();
    if (broke && !reverted.ok()) {
      // Broken while the values went back, before the restore hook ran:
      // they are written back and the store keeps the group.
      EXPECT_TRUE(stored(text)) << text;
      unchanged("reverted over a store broken midway");
    } else {
      // Broken by the restore hook, whose work cannot be undone, the revert
      // stands: the file still names the group, the run reads it reverted.
      EXPECT_TRUE(reverted.ok()) << text;
      EXPECT_FALSE(stored(text)) << text;
      if (broke) {
        EXPECT_TRUE(group_snapshot(read_snapshot_file_as_written().store, text)) << text;
      }
    }
    // Clears the group for the next round: it reverts one that was kept and has nothing to do
    // where the revert above already stood.
    restore_group(host, text);
    EXPECT_FALSE(stored(text)) << text;
    // The engine had no record of the dropped value and could not put it back. The test does so
    // from its own copy, writing it if it existed and removing it if not, so that the final
    // comparison covers every group.
    if (dropped && dropped->previous) host.set_reg(dropped->hive, dropped->path, dropped->name, *dropped->previous);
    if (dropped && !dropped->previous) remove_value(host, dropped->hive, dropped->path, dropped->name);
  }
  const MachineState after = without_created_empty_keys(host.state(), untouched);
  EXPECT_EQ(after, untouched) << state_difference(untouched, after);
}

TEST_F(SnapshotEngine, ProfilesOnlyForRowsThatHaveThem) {
  const GroupProfile balanced{"balanced", "Balanced", nullptr};
  const GroupProfile unknown{"turbo", "Turbo", nullptr};
  EXPECT_FALSE(apply_group_profile(host, "game_mode", balanced, std::nullopt));
  EXPECT_FALSE(apply_group_profile(host, "network", unknown, std::nullopt));
  EXPECT_FALSE(apply_group_profile(host, "timer", balanced, std::nullopt));
  // The profile is looked up in the row by its id, so this one works with a null third field; the
  // unknown id and the rows without profiles fail above.
  EXPECT_TRUE(apply_group_profile(host, "network", balanced, "game.exe"));
}

// Machines varied at random around the embedded ones: memory size, and for
// every value of both plain registry groups absent, a DWORD or a text.
class MachineMaker {
 public:
  // The seed fixes the whole machine and the later choices, so the seed shown with a failure is
  // enough to repeat it.
  explicit MachineMaker(std::uint32_t seed) : random_(seed) {}

  SimHost make() {
    SimHost host = pick(2) == 0 ? SimHost::desktop() : SimHost::laptop();
    for (const auto& items : {game_mode_items(), bios_tuner_items()}) {
      for (const RegTweak& item : items) host.create_reg_key(item.hive, item.path);
    }
    const std::optional<std::uint64_t> sizes[] = {std::nullopt, 4096, 8192, 16236, 16384, 65536};
    // The sizes lie on both sides of what the paging item needs: 8192 leaves it out, while 65536
    // is above the 32768 that lets it in.
    host.set_memory_mb(sizes[pick(std::size(sizes))]);
    for (const auto& items : {game_mode_items(), bios_tuner_items()}) {
      for (const RegTweak& item : items) {
        switch (pick(4)) {
          case 0: remove_value(host, item.hive, item.path, item.name); break;
          case 1: host.set_reg(item.hive, item.path, item.name, RegValue::dword(static_cast<std::uint32_t>(random_()))); break;
          // The non-ASCII text has to pass through the snapshot file and come back unchanged,
          // which numbers alone would not test.
          case 2: host.set_reg(item.hive, item.path, item.name, RegValue::sz(pick(2) ? "روشن" : std::to_string(pick(100)))); break;
          default: break;  // as the embedded machine has it
        }
      }
    }
    // About half of the machines run without rights, where bios_tuner must leave everything alone.
    host.set_elevated(pick(2) == 0);
    return host;
  }

  SwitchedOffKeys switched_off(std::string_view group) {
    SwitchedOffKeys keys;
    for (const auto& [view, key] : item_keys(group)) {
      if (pick(4) == 0) keys.insert(key);
    }
    return keys;
  }

  // A plain remainder is used because the generator's numbers are fixed by the standard, while
  // those of the library's distributions may differ between implementations. `count` must not be
  // 0.
  std::size_t pick(std::size_t count) { return static_cast<std::size_t>(random_() % count); }

 private:
  std::mt19937 random_;
};

TEST(SnapshotEngineMachines, ApplyThenRestoreLeavesEveryMachineAsItWas) {
  TempDir dir;
  ScopedEnv appdata("APPDATA", path_to_utf8(dir.path()));
  for (std::uint32_t seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    MachineMaker maker(seed);
    SimHost host = maker.make();
    const MachineState before = host.state();
    const std::size_t applies = 1 + maker.pick(3);
    std::vector<std::string> applied;
    for (std::size_t i = 0; i < applies; ++i) {
      const char* group = maker.pick(2) ? "game_mode" : "bios_tuner";
      // A group may be drawn more than once, each time with other tweaks switched off, so this
      // also covers re-applies that reach values the first apply left out.
      apply_group(host, group, maker.switched_off(group));
      applied.emplace_back(group);
    }
    switch (maker.pick(3)) {
      case 0: restore_all_groups(host); break;
      // The list may name a group twice; the second mention finds it already reverted and must
      // change nothing.
      case 1: restore_groups(host, applied); break;
      default:
        restore_group(host, "bios_tuner");
        restore_group(host, "game_mode");
        break;
    }
    // Fatal, because the rounds share one store and a leftover file would make the following seeds
    // fail for the wrong reason.
    ASSERT_EQ(host.state(), before) << state_difference(before, host.state());
    ASSERT_FALSE(std::filesystem::exists(snapshot_path()));
  }
}

// Carries the machine file's path to the child process. Its absence is how the helper test knows
// that it runs in an ordinary test run and must skip instead of looping forever.
constexpr const char* k_child_machine = "TARVEX_TEST_ENGINE_MACHINE";

// Runs only as the child of KilledApplyIsUndoneAfterRestart.
TEST(SnapshotEngineChild, ApplyLoop) {
  const auto machine = environment_variable(k_child_machine);
  if (!machine) GTEST_SKIP() << "helper process of the kill test";
  // The parent has already created the file, so the machine comes from there and not from the
  // default one passed along.
  SimHost host = SimHost::open_file(path_from_utf8(*machine), SimHost()).value();
  for (;;) {
    apply_group(host, "game_mode", {});
    apply_groups(host, GameProfile{"steam:1", "Game", {"bios_tuner"}});
    restore_all_groups(host);
  }
}

TEST(SnapshotEngineMachines, KilledApplyIsUndoneAfterRestart) {
  TempDir dir;
  ScopedEnv appdata("APPDATA", path_to_utf8(dir.path()));
  const std::filesystem::path machine_file = dir / "machine.json";
  // The child inherits both variables and so works on the same machine file and the same store as
  // this process.
  ScopedEnv machine_env(k_child_machine, path_to_utf8(machine_file));
  std::mt19937 random(7);
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    MachineMaker maker(1000 + run);
    SimHost start = maker.make();
    start.set_elevated(true);
    // Without this the file of the previous run would be opened again and `start` would not be
    // used.
    std::filesystem::remove(machine_file);
    const MachineState before = SimHost::open_file(machine_file, start).value().state();

    auto child = testing::ChildProcess::start_self({"--gtest_filter=SnapshotEngineChild.ApplyLoop"});
    ASSERT_TRUE(child);
    // Waits 20 to 219 ms, so that over the runs the kill can fall at different points: before the
    // first apply, between a save and its writes, or during a revert.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 200));
    child->kill();
    // The files are opened only once the process is really gone, since it could otherwise still be
    // changing them.
    child->wait();

    SimHost restarted = SimHost::open_file(machine_file, SimHost()).value();
    // A new host opened from the file has no memory of the child, so the stored record alone must
    // be enough to bring the machine back.
    restore_group(restarted, "bios_tuner");
    restore_group(restarted, "game_mode");
    ASSERT_EQ(restarted.state(), before) << state_difference(before, restarted.state());
    ASSERT_FALSE(std::filesystem::exists(snapshot_path()));
  }
}

}  // namespace
}  // namespace tarvex::engine
