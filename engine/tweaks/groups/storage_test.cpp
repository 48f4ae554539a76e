/*
 * Exercises the storage group on simulated machines, first through its own functions and then
 * through the snapshot engine's apply and restore. The fixture points APPDATA at a temporary
 * directory, and the tests read the snapshot file back to see which values were recorded. Between
 * them they cover the choice of items by disk kind, the round trip with and without elevation, a
 * failing disk query, a change of disks between two applies, and the limits on what a restore may
 * touch.
 */
#include "engine/tweaks/groups/storage.hpp"

#include <gtest/gtest.h>

#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

constexpr const char* k_file_system = "SYSTEM\\CurrentControlSet\\Control\\FileSystem";
constexpr const char* k_prefetch =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\PrefetchParameters";

class StorageGroup : public ::testing::Test {
 protected:
  // Loads the snapshot file again on each call, so it shows what was persisted and not what is in
  // memory. The names keep their recorded order, and a store without a storage part gives an empty
  // list.
  static std::vector<std::string> stored_names() {
    std::vector<std::string> names;
    const GroupSnapshot store = load_snapshots();
    if (store.storage) {
      for (const auto& reg : store.storage->regs) names.push_back(reg.name);
    }
    return names;
  }

  // Must stay declared before appdata_, whose initializer uses its path. Members are destroyed in
  // reverse, so the environment override ends before the directory object does.
  testing::TempDir data_;
  testing::ScopedEnv appdata_{"APPDATA", path_to_utf8(data_.path())};
};

TEST_F(StorageGroup, ItemAndDiskItems) {
  const auto items = storage_items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(std::tie(items[0].hive, items[0].path, items[0].name, items[0].needs_admin),
            std::make_tuple(Hive::Hklm, std::string(k_file_system), std::string("NtfsDisableLastAccessUpdate"), true));
  EXPECT_EQ(items[0].value, RegValue::dword(0x80000003u));
  EXPECT_EQ(items[0].section, "filesystem");

  struct Row {
    std::vector<DiskMedia> media;
    std::vector<std::string> names;
  };
  // The last row lists a solid-state disk first and has two of them, yet expects prefetch first
  // and TRIM once: the order comes from the code, and duplicates add nothing.
  const Row rows[] = {
      {{}, {}},
      {{DiskMedia::Other, DiskMedia::Other}, {}},
      {{DiskMedia::SolidState}, {"DisableDeleteNotification"}},
      {{DiskMedia::HardDisk}, {"EnablePrefetcher"}},
      {{DiskMedia::SolidState, DiskMedia::HardDisk, DiskMedia::SolidState},
       {"EnablePrefetcher", "DisableDeleteNotification"}},
  };
  for (const auto& row : rows) {
    SimHost host;
    std::vector<DiskInfo> disks;
    for (const auto media : row.media) disks.push_back({"disk", media});
    host.set_disks(disks);
    std::vector<std::string> names;
    for (const auto& item : storage_disk_items(host)) {
      names.push_back(item.name);
      EXPECT_EQ(item.section, "media");
      EXPECT_TRUE(item.needs_admin);
    }
    EXPECT_EQ(names, row.names) << row.media.size();
  }
  SimHost host;
  host.set_disks({{"hdd", DiskMedia::HardDisk}});
  EXPECT_EQ(storage_disk_items(host)[0].path, k_prefetch);
  EXPECT_EQ(storage_disk_items(host)[0].value, RegValue::dword(3));
}

TEST_F(StorageGroup, ApplyThenRestoreLeavesTheMachineAsItWas) {
  struct Row {
    bool laptop;
    bool elevated;
    std::vector<std::string> recorded;
    // Keys the writes created; putting values back deletes values, not keys.
    std::vector<const char*> created_keys;
  };
  // The desktop rows expect both disk items when elevated, the laptop rows only the TRIM one.
  // Without elevation nothing is recorded and no key is created.
  const Row rows[] = {
      {false, true, {"NtfsDisableLastAccessUpdate", "EnablePrefetcher", "DisableDeleteNotification"}, {k_prefetch}},
      {false, false, {}, {}},
      {true, true, {"NtfsDisableLastAccessUpdate", "DisableDeleteNotification"}, {k_file_system}},
      {true, false, {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.laptop ? "laptop" : "desktop") + (row.elevated ? " elevated" : " not elevated"));
    SimHost host = row.laptop ? SimHost::laptop() : SimHost::desktop();
    host.set_elevated(row.elevated);
    // Copied after the elevation is set but before the apply, so it keeps the starting values
    // under the same elevation. The created keys are then added, since they outlive the restore.
    SimHost expected = host;
    for (const char* key : row.created_keys) expected.create_reg_key(Hive::Hklm, key);

    // True is expected in the rows without elevation too, although those record nothing and leave
    // no snapshot file.
    EXPECT_TRUE(apply_group(host, "storage", {}));
    EXPECT_EQ(stored_names(), row.recorded);
    if (row.elevated) {
      EXPECT_EQ(host.reg_read(Hive::Hklm, k_file_system, "NtfsDisableLastAccessUpdate"), RegValue::dword(0x80000003u));
      EXPECT_EQ(host.reg_read(Hive::Hklm, k_file_system, "DisableDeleteNotification"), RegValue::dword(0));
      // The laptop has no hard disk item, so the value has to remain absent there.
      EXPECT_EQ(host.reg_read(Hive::Hklm, k_prefetch, "EnablePrefetcher"),
                row.laptop ? std::nullopt : std::optional(RegValue::dword(3)));
    } else {
      EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
    }

    // Also runs in the rows where nothing was stored, and must then leave the machine unchanged.
    restore_group(host, "storage");
    EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
    EXPECT_EQ(host.state(), expected.state()) << state_difference(expected.state(), host.state());
  }
}

TEST_F(StorageGroup, UnlistableDisksLeaveOnlyTheFixedItem) {
  SimHost host = SimHost::desktop();
  // With the disk query failing, the group still applies. What remains is the item from
  // storage_items, which never asks the host for its disks.
  host.set_failing("physical_disks", true);
  ASSERT_TRUE(apply_group(host, "storage", {}));
  EXPECT_EQ(stored_names(), std::vector<std::string>{"NtfsDisableLastAccessUpdate"});
  EXPECT_FALSE(host.reg_read(Hive::Hklm, k_prefetch, "EnablePrefetcher"));
}

TEST_F(StorageGroup, ReapplyFollowsTheDisksNowPresent) {
  SimHost host = SimHost::desktop();
  // Seeds 0, which differs both from the 3 that apply writes and from an absent value, so the
  // later check can tell a true restore from a deletion.
  host.set_reg(Hive::Hklm, k_prefetch, "EnablePrefetcher", RegValue::dword(0));
  ASSERT_TRUE(apply_group(host, "storage", {}));
  EXPECT_EQ(host.reg_read(Hive::Hklm, k_prefetch, "EnablePrefetcher"), RegValue::dword(3));

  // Replaces the whole list, so the hard disk is gone and the second apply builds only the TRIM
  // item.
  host.set_disks({{"Samsung SSD 990 PRO 2TB", DiskMedia::SolidState}});
  ASSERT_TRUE(apply_group(host, "storage", {}));
  // The recorded value came back before the fresh capture, which no longer
  // has the hard disk's item.
  EXPECT_EQ(host.reg_read(Hive::Hklm, k_prefetch, "EnablePrefetcher"), RegValue::dword(0));
  EXPECT_EQ(stored_names(), (std::vector<std::string>{"NtfsDisableLastAccessUpdate", "DisableDeleteNotification"}));
}

TEST_F(StorageGroup, RestoreTargetsAreTheDiskValues) {
  struct Row {
    Hive hive;
    const char* path;
    const char* name;
    bool target;
  };
  // A target must match in hive, path and name together. The second row passes in lower case; the
  // other three each miss, by the hive, by the name under the prefetch key, and by the name under
  // the file system key.
  const Row rows[] = {
      {Hive::Hklm, k_prefetch, "EnablePrefetcher", true},
      {Hive::Hklm, "system\\currentcontrolset\\control\\filesystem", "disabledeletenotification", true},
      {Hive::Hkcu, k_prefetch, "EnablePrefetcher", false},
      {Hive::Hklm, k_prefetch, "EnableSuperfetch", false},
      {Hive::Hklm, k_file_system, "LongPathsEnabled", false},
  };
  for (const auto& row : rows) {
    // Carries no value, since the decision rests on hive, path and name alone.
    const RegSnapshot reg{row.hive, row.path, row.name, std::nullopt};
    EXPECT_EQ(storage_may_restore(RegEntry{reg}), row.target) << row.name;
  }
}

}  // namespace
}  // namespace tarvex::engine
