/*
 * Checks what the cleaner's status calls answer, using a simulated host and a temporary folder as
 * APPDATA. The fixture tests pause services or save a snapshot store, then compare the answers of
 * clean_status and clean_restore with the host's services and the files on disk. Host and files
 * keep their state from one call to the next within a test, so the order of calls matters: a
 * restore has work to do only after a pause. Some tests hold a state file against reads or saves
 * for one block and look again once the hold has ended. The last test needs no machine and pins
 * the JSON form and the labels.
 */
#include "engine/cleaner/clean_status.hpp"

#include <gtest/gtest.h>

#include "engine/cleaner/clean_clock.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using Names = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so every test starts with all pausable services
// running and with state files of its own.
class CleanStatusTest : public ::testing::Test {
 protected:
  CleanStatusTest() : appdata_("APPDATA", path_to_utf8(dir_.path())) {
    for (std::string_view name : k_pausable_services) {
      host_.add_service(SimService{std::string(name), SimServiceState::Running});
    }
  }

  // One registry entry gives a group some content, which is what makes it show up among the held
  // groups.
  static Snapshot one_value() {
    Snapshot snapshot;
    snapshot.regs.push_back(RegSnapshot{Hive::Hklm, "SOFTWARE\\Test", "Value", std::nullopt});
    return snapshot;
  }

  // This must stay declared before appdata_, whose initializer reads dir_.path(): members are
  // built in declaration order and destroyed in reverse, so the variable is also let go before the
  // folder.
  TempDir dir_;
  ScopedEnv appdata_;
  SimHost host_;
};

TEST_F(CleanStatusTest, NoCleanerFileGivesTheEmptyStatusAndGroupsFromTheStore) {
  GroupSnapshot store;
  store.services = one_value();
  store.power = one_value();
  store.debloat = one_value();
  const std::uint64_t now = clean_unix_now();
  // The two stamps lie on either side of the present, and debloat gets none, so the three groups
  // cover a real age, an age that would be negative and an unknown age.
  store.at = {{"power", now - 120}, {"services", now + 3600}};
  ASSERT_TRUE(save_snapshots(store).ok());

  const CleanStatus status = clean_status(host_);
  EXPECT_FALSE(status.pending);
  EXPECT_TRUE(status.stopped.empty());
  EXPECT_FALSE(status.last);
  EXPECT_TRUE(status.elevated);
  ASSERT_EQ(status.groups.size(), 3u);
  // The store's fixed order, not the order of the `at` map.
  EXPECT_EQ(status.groups[0].id, "power");
  ASSERT_TRUE(status.groups[0].age_secs);
  // The status reads the clock after `now` was taken, so the age can exceed 120 but not fall below
  // it; a status read 2 seconds later gives 122. The upper bound leaves a minute for a slow run.
  EXPECT_GE(*status.groups[0].age_secs, 120u);
  EXPECT_LT(*status.groups[0].age_secs, 180u);
  EXPECT_EQ(status.groups[1], (HeldGroup{"services", 0}));  // stamp ahead of the clock
  EXPECT_EQ(status.groups[2], (HeldGroup{"debloat", std::nullopt}));

  // The flag follows the host at the time of the call, so the same host answers differently after
  // this change.
  host_.set_elevated(false);
  EXPECT_FALSE(clean_status(host_).elevated);
}

TEST_F(CleanStatusTest, PauseAndRestoreShowInTheStatus) {
  ASSERT_EQ(pause_services(host_).state, CleanState::Cleaned);
  CleanStatus status = clean_status(host_);
  EXPECT_TRUE(status.pending);
  EXPECT_EQ(status.stopped, (Names{"SysMain", "WSearch", "DiagTrack"}));
  ASSERT_TRUE(status.last);
  EXPECT_EQ(status.last->state, CleanState::Cleaned);
  // This test saves no snapshot store, so a pause by itself must not make any group look held.
  EXPECT_TRUE(status.groups.empty());

  // Without administrator rights the record stays and the failure shows.
  host_.set_elevated(false);
  // The answer of clean_restore is a whole status taken after the attempt, so one value shows both
  // the record that is still pending and the outcome that has just failed.
  status = clean_restore(host_);
  EXPECT_TRUE(status.pending);
  EXPECT_EQ(status.last->state, CleanState::Failed);
  EXPECT_EQ(status.last->reason, std::optional<std::string>(pause_reasons::restore_needs_admin));

  host_.set_elevated(true);
  status = clean_restore(host_);
  EXPECT_FALSE(status.pending);
  EXPECT_TRUE(status.stopped.empty());
  EXPECT_EQ(status.last->state, CleanState::Restored);
  // The names move from `stopped`, which is now empty, to the last outcome, which tells what was
  // started again.
  EXPECT_EQ(status.last->services, (Names{"SysMain", "WSearch", "DiagTrack"}));

  // Nothing pending: the restore answers exactly what the status says.
  EXPECT_EQ(clean_restore(host_), clean_status(host_));
}

// Read as empty, either file would show nothing paused or no group held while
// the machine holds them: the record carries the read's error instead, and
// the restore starts nothing until the record can be read.
TEST_F(CleanStatusTest, AFileThatCannotBeReadIsAnsweredAndTheRestoreWaits) {
  // The store is saved first so that both files in the loop below exist and can be held.
  GroupSnapshot store;
  store.power = one_value();
  ASSERT_TRUE(save_snapshots(store).ok());
  ASSERT_EQ(pause_services(host_).state, CleanState::Cleaned);
  // Both rounds share one pause. The first must leave the record in place, or the second would
  // have nothing pending to check.
  for (const std::filesystem::path& file : {clean_record_path(), snapshot_path()}) {
    const std::string name = path_to_utf8(file.filename());
    const MachineState before = host_.state();
    {
      const testing::HeldFile held(file, testing::HeldFile::Against::reads);
      // The list's elements are evaluated from left to right, both while the file is held, so the
      // status and the restore must give the same kind of error.
      for (const CleanStatus& status : {clean_status(host_), clean_restore(host_)}) {
        ASSERT_TRUE(status.unread) << name;
        EXPECT_TRUE(status.unread->starts_with(name + " could not be read: ")) << *status.unread;
      }
    }
    // The state is compared after the restore attempt, which shows that it started no service
    // while one of the files was unreadable.
    EXPECT_EQ(host_.state(), before) << name << "\n" << state_difference(before, host_.state());
    EXPECT_TRUE(clean_status(host_).pending) << name;
    EXPECT_FALSE(clean_status(host_).unread) << name;
  }
  // With both files readable again the same record still serves for a full restore.
  EXPECT_FALSE(clean_restore(host_).pending);
}

// A restore whose record cannot be removed leaves the machine as the record
// says and answers why; the quit's restore starts the services and keeps the
// record, and the next launch's restore only removes it.
TEST_F(CleanStatusTest, ARestoreWhoseRecordCannotBeRemovedLeavesTheServicesAsItSays) {
  ASSERT_EQ(pause_services(host_).state, CleanState::Cleaned);
  const MachineState paused = host_.state();
  // The exact bytes are kept so that the later comparison also notices a record that was rewritten
  // rather than left alone.
  const std::string record = testing::read_file(clean_record_path());
  {
    // This hold is against saves, not reads: the restore can still read what was paused but cannot
    // remove the record.
    const testing::HeldFile held(clean_record_path(), testing::HeldFile::Against::saves);
    const CleanStatus status = clean_restore(host_);
    EXPECT_EQ(host_.state(), paused) << state_difference(paused, host_.state());
    EXPECT_TRUE(status.pending);
    ASSERT_TRUE(status.unsaved);
    EXPECT_TRUE(status.unsaved->starts_with("cleaner-snapshot.json could not be removed: ")) << *status.unsaved;

    // Unlike clean_restore above, restore_services starts the services even though the record has
    // to stay, and it answers Failed because of that leftover.
    EXPECT_EQ(restore_services(host_).state, CleanState::Failed);
    for (std::string_view name : k_pausable_services) {
      EXPECT_EQ(host_.service(std::string(name))->state, SimServiceState::Running) << name;
    }
  }
  EXPECT_EQ(testing::read_file(clean_record_path()), record);
  const MachineState restored = host_.state();
  // The services already run, so the host's state must not change here; what remains to be done is
  // removing the record, after which nothing is pending.
  EXPECT_EQ(resume_paused_services(host_).state, CleanState::Restored);
  EXPECT_EQ(host_.state(), restored) << state_difference(restored, host_.state());
  EXPECT_FALSE(clean_status(host_).pending);
}

// The last outcome that cannot be read neither vanishes from the status nor
// is written over by the next pause or restore.
TEST_F(CleanStatusTest, ALastOutcomeThatCannotBeReadIsAnsweredAndKept) {
  ASSERT_EQ(pause_services(host_).state, CleanState::Cleaned);
  const std::string name = path_to_utf8(last_clean_path().filename());
  ASSERT_EQ(name, "cleaner-last.json");
  const std::string stored = testing::read_file(last_clean_path());
  const MachineState before = host_.state();
  {
    const testing::HeldFile held(last_clean_path(), testing::HeldFile::Against::reads);
    // An unreadable last outcome also holds back clean_restore, although the pause record itself
    // can be read; the state comparison below confirms that nothing was started.
    for (const CleanStatus& status : {clean_status(host_), clean_restore(host_)}) {
      ASSERT_TRUE(status.unread);
      EXPECT_TRUE(status.unread->starts_with(name + " could not be read: ")) << *status.unread;
    }
    EXPECT_EQ(host_.state(), before) << state_difference(before, host_.state());
    EXPECT_EQ(pause_services(host_).state, CleanState::Cleaned);  // still down: answered, not recorded
    // restore_services does not wait for the outcome file: it restores the services and leaves the
    // unreadable file as it was.
    EXPECT_EQ(restore_services(host_).state, CleanState::Restored);
  }
  EXPECT_EQ(testing::read_file(last_clean_path()), stored);
  // The stored outcome is still that of the first pause, so it reads Cleaned although the services
  // have been restored since.
  EXPECT_EQ(clean_status(host_).last->state, CleanState::Cleaned);
}

TEST_F(CleanStatusTest, PauseThatStoppedNothingLeavesNoRecord) {
  // Adding the same names again gives the host services that refuse to stop, so the pause ends
  // with none of them down.
  for (std::string_view name : k_pausable_services) {
    host_.add_service(
        SimService{std::string(name), SimServiceState::Running, SimStartOutcome::Runs, SimStopOutcome::Refuses});
  }
  (void)pause_services(host_);
  const CleanStatus status = clean_status(host_);
  EXPECT_FALSE(status.pending);
  ASSERT_TRUE(status.last);
  // Nothing was stopped, so there is nothing to restore and no pending record, yet the failed
  // outcome is kept with a reason naming all three services.
  const json::Json last = clean_status_json(status)["last"];
  EXPECT_EQ(last["state"], "failed");
  EXPECT_EQ(last["label"], "Could not finish");
  EXPECT_EQ(last["reason"], "could not stop SysMain, WSearch, DiagTrack");
}

TEST(CleanStatusJson, FieldsInOrder) {
  CleanStatus status;
  status.pending = true;
  status.stopped = {"SysMain"};
  status.last = LastClean{CleanState::Cleaned, {"SysMain"}, std::nullopt, 1750000000};
  status.groups = {{"power", 42}, {"apps", std::nullopt}};
  status.elevated = true;
  // Comparing the whole text pins the order of the fields as well as their values. A missing
  // reason or age is written as null, whereas the unset `unread` and `unsaved` leave no field at
  // all.
  EXPECT_EQ(json::write_compact(clean_status_json(status)),
            R"({"pending":true,"stopped":["SysMain"],"last":{"state":"cleaned","label":"Services stopped",)"
            R"("services":["SysMain"],"reason":null,"at":1750000000},"groups":[{"id":"power","age_secs":42},)"
            R"({"id":"apps","age_secs":null}],"elevated":true})");
  status.last.reset();
  EXPECT_EQ(clean_status_json(status)["last"], nullptr);

  const struct {
    CleanState state;
    const char* label;
  } labels[] = {{CleanState::Idle, "Nothing to do"},
                {CleanState::Cleaned, "Services stopped"},
                {CleanState::Restored, "Services restored"},
                {CleanState::Failed, "Could not finish"}};
  for (const auto& row : labels) EXPECT_EQ(clean_state_label(row.state), row.label);
}

}  // namespace
}  // namespace tarvex::engine
