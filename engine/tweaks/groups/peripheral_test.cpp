/*
 * Drives the peripheral group through apply_group and restore_group on simulated machines and
 * compares registry, stored snapshot and machine state before and after. Apply writes the snapshot
 * file below APPDATA, which the fixture points at a temporary directory; restore reads it back and
 * the file must then be gone. The remaining tests look at the item table, at the USB paths derived
 * from the active scheme and at the filter that decides what a restore may write. The battery
 * answer is kept for the whole process, so the fixture drops it around each test.
 */
#include "engine/tweaks/groups/peripheral.hpp"

#include <gtest/gtest.h>

#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/groups/power_plans.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

constexpr const char* k_keyboard = "SYSTEM\\CurrentControlSet\\Services\\kbdclass\\Parameters";
constexpr const char* k_mouse_class = "SYSTEM\\CurrentControlSet\\Services\\mouclass\\Parameters";
constexpr const char* k_mouse = "Control Panel\\Mouse";

// The scheme goes in unchecked, so the restore-target test can also build malformed paths from it,
// such as an empty scheme or two GUIDs in a row.
std::string usb_key(std::string_view scheme) {
  return std::string(k_power_schemes_key) + "\\" + std::string(scheme) +
         "\\2a737441-1930-4402-8d77-b2bebba308a3\\48e6b7a6-50f5-4782-a5d4-53bb8f07e226";
}

class PeripheralGroup : public ::testing::Test {
 protected:
  // The kept answer outlives a SimHost; without this a laptop's answer from one test would decide
  // the plan kind in the next.
  void SetUp() override { forget_battery_answer(); }
  void TearDown() override { forget_battery_answer(); }

  static std::optional<Snapshot> stored() { return load_snapshots().peripheral; }

  // Names come in snapshot order, which the tests rely on when they index regs. A missing snapshot
  // gives an empty list, just like one that holds no registry values.
  static std::vector<std::string> stored_names() {
    std::vector<std::string> names;
    if (const auto snapshot = stored()) {
      for (const RegSnapshot& reg : snapshot->regs) names.push_back(reg.name);
    }
    return names;
  }

  // Must stay above appdata_: members are initialised in declaration order, and appdata_ reads
  // this directory's path.
  testing::TempDir data_;
  testing::ScopedEnv appdata_{"APPDATA", path_to_utf8(data_.path())};
};

TEST_F(PeripheralGroup, Items) {
  const auto items = peripheral_items();
  ASSERT_EQ(items.size(), 5u);
  struct Row {
    Hive hive;
    const char* path;
    const char* name;
    RegValue value;
    const char* section;
  };
  const Row rows[] = {
      {Hive::Hklm, k_keyboard, "KeyboardDataQueueSize", RegValue::dword(200), "input_buffer"},
      {Hive::Hklm, k_mouse_class, "MouseDataQueueSize", RegValue::dword(200), "input_buffer"},
      {Hive::Hkcu, k_mouse, "MouseSpeed", RegValue::sz("0"), "pointer"},
      {Hive::Hkcu, k_mouse, "MouseThreshold1", RegValue::sz("0"), "pointer"},
      {Hive::Hkcu, k_mouse, "MouseThreshold2", RegValue::sz("0"), "pointer"},
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(std::tie(items[i].hive, items[i].path, items[i].name, items[i].value, items[i].section),
              std::tie(rows[i].hive, rows[i].path, rows[i].name, rows[i].value, rows[i].section))
        << i;
    // The machine-hive items need elevation and the user-hive ones do not, which is why a run that
    // is not elevated records just the three pointer values below.
    EXPECT_EQ(items[i].needs_admin, rows[i].hive == Hive::Hklm) << i;
    EXPECT_FALSE(has_requirement(items[i].requirement));
  }
  // The three pointer values are one dashboard row.
  EXPECT_EQ(items[2].view(), items[3].view());
  // Rows 2, 3 and 4 share one view. The two queue sizes share a section but must still differ as
  // views, or they would merge into one row as well.
  EXPECT_EQ(items[3].view(), items[4].view());
  EXPECT_NE(items[0].view(), items[1].view());
}

TEST_F(PeripheralGroup, UsbEntriesFollowTheActiveScheme) {
  SimHost host = SimHost::desktop();
  const std::vector<UsbSuspendValue> expected = {
      {usb_key(k_balanced_scheme), RegValue::dword(0), "ACSettingIndex"},
      {usb_key(k_balanced_scheme), RegValue::dword(0), "DCSettingIndex"},
  };
  EXPECT_EQ(usb_suspend_entries(host), expected);
  // Without a scheme GUID no path can be built, so a failed query gives an empty list and not an
  // entry with a hole in its path.
  host.set_failing("active_power_scheme", true);
  EXPECT_TRUE(usb_suspend_entries(host).empty());
}

TEST_F(PeripheralGroup, ApplyThenRestoreLeavesTheMachineAsItWas) {
  struct Row {
    bool laptop;
    bool elevated;
    std::vector<std::string> recorded;
  };
  // The order matters: the five items come first, then the two USB values, so regs[0] is the
  // keyboard queue and regs[5] is ACSettingIndex.
  const std::vector<std::string> all = {"KeyboardDataQueueSize", "MouseDataQueueSize", "MouseSpeed",
                                        "MouseThreshold1",       "MouseThreshold2",    "ACSettingIndex",
                                        "DCSettingIndex"};
  const std::vector<std::string> pointer = {"MouseSpeed", "MouseThreshold1", "MouseThreshold2"};
  const Row rows[] = {{false, true, all}, {false, false, pointer}, {true, true, all}, {true, false, pointer}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.laptop ? "laptop" : "desktop") + (row.elevated ? " elevated" : " not elevated"));
    SimHost host = row.laptop ? SimHost::laptop() : SimHost::desktop();
    host.set_elevated(row.elevated);
    // Copied before the apply, so it holds the untouched machine that the restore has to
    // reproduce.
    SimHost expected = host;
    // The laptop's scheme has no USB values of its own; the write made the key.
    if (row.laptop && row.elevated) expected.create_reg_key(Hive::Hklm, usb_key(k_balanced_scheme));

    EXPECT_TRUE(apply_group(host, "peripheral", {}));
    EXPECT_EQ(stored_names(), row.recorded);
    EXPECT_EQ(host.reg_read(Hive::Hkcu, k_mouse, "MouseThreshold2"), RegValue::sz("0"));
    if (row.elevated) {
      EXPECT_EQ(host.reg_read(Hive::Hklm, k_keyboard, "KeyboardDataQueueSize"), RegValue::dword(200));
      EXPECT_EQ(host.reg_read(Hive::Hklm, usb_key(k_balanced_scheme), "DCSettingIndex"), RegValue::dword(0));
      const std::vector<RegSnapshot> regs = stored()->regs;
      // The simulated desktop starts with a queue size of 100 and a USB index of 1, while the
      // laptop has neither value. An absent value is recorded as nullopt, so that restore removes
      // it again instead of writing a number.
      EXPECT_EQ(regs[0].previous, row.laptop ? std::nullopt : std::optional(RegValue::dword(100)));
      EXPECT_EQ(regs[5].previous, row.laptop ? std::nullopt : std::optional(RegValue::dword(1)));
      EXPECT_EQ(regs[6].path, usb_key(k_balanced_scheme));
    } else {
      // A negated comparison covers both machines: the desktop still reads 1 and the laptop reads
      // nothing, and both differ from DWORD 0.
      EXPECT_FALSE(host.reg_read(Hive::Hklm, usb_key(k_balanced_scheme), "DCSettingIndex") == RegValue::dword(0));
    }

    restore_group(host, "peripheral");
    EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
    EXPECT_EQ(host.state(), expected.state()) << state_difference(expected.state(), host.state());
  }
}

TEST_F(PeripheralGroup, ReapplyRecordsTheMachinesOwnValues) {
  SimHost host = SimHost::desktop();
  ASSERT_TRUE(apply_group(host, "peripheral", {}));
  const Snapshot first = *stored();
  // By now the registry holds the tweaked values, for example 200 for the keyboard queue. The
  // second snapshot must still equal the first, otherwise a restore would put back 200 instead of
  // the machine's 100.
  ASSERT_TRUE(apply_group(host, "peripheral", {}));
  EXPECT_EQ(*stored(), first);
  EXPECT_EQ(host.reg_read(Hive::Hklm, usb_key(k_balanced_scheme), "ACSettingIndex"), RegValue::dword(0));
}

TEST_F(PeripheralGroup, WithoutAnActiveSchemeOnlyTheItemsAreHandled) {
  SimHost host = SimHost::desktop();
  host.arrange([](SimMachine& machine) { machine.active_scheme.reset(); });
  const MachineState before = host.state();
  ASSERT_TRUE(apply_group(host, "peripheral", {}));
  // Two queue sizes and three pointer values; the USB pair is absent because there is no active
  // scheme to take its path from.
  EXPECT_EQ(stored_names().size(), 5u);
  EXPECT_EQ(host.reg_read(Hive::Hklm, usb_key(k_balanced_scheme), "ACSettingIndex"), RegValue::dword(1));
  restore_group(host, "peripheral");
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

TEST_F(PeripheralGroup, RestoreWritesIntoTheSchemeActiveAtCapture) {
  SimHost host = SimHost::desktop();
  ASSERT_TRUE(apply_group(host, "peripheral", {}));
  // Applying the power group second moves the machine onto another scheme, so the scheme active at
  // restore is no longer the one whose USB values were recorded.
  ASSERT_TRUE(apply_group(host, "power", {}));
  const auto own_plan = host.active_power_scheme();
  ASSERT_TRUE(own_plan);
  // If both schemes were the same, the checks below could not tell the recorded path from the
  // currently active one.
  ASSERT_NE(*own_plan, k_balanced_scheme);

  restore_group(host, "peripheral");
  EXPECT_EQ(host.reg_read(Hive::Hklm, usb_key(k_balanced_scheme), "ACSettingIndex"), RegValue::dword(1));
  EXPECT_EQ(host.reg_read(Hive::Hklm, usb_key(k_balanced_scheme), "DCSettingIndex"), RegValue::dword(1));
  EXPECT_FALSE(host.reg_read(Hive::Hklm, usb_key(*own_plan), "ACSettingIndex"));
  // Restoring this group re-activates whichever scheme is active now; going back to Balanced is
  // left to the power group's restore.
  EXPECT_EQ(host.active_power_scheme(), own_plan);
  restore_group(host, "power");
  EXPECT_EQ(host.active_power_scheme(), k_balanced_scheme);
}

TEST_F(PeripheralGroup, RestoreTargetsAreTheUsbValuesOfAScheme) {
  struct Row {
    Hive hive;
    std::string path;
    const char* name;
    bool target;
  };
  // The second row shows that letter case is ignored in the GUID and in the value name. The
  // refused rows each break one condition: value name, hive, a scheme that is no GUID, an extra
  // path segment, an empty scheme, another setting of the same subgroup, and an unrelated key.
  const Row rows[] = {
      {Hive::Hklm, usb_key(k_balanced_scheme), "ACSettingIndex", true},
      {Hive::Hklm, usb_key("5A1C0000-0000-4000-8000-000000000001"), "dcsettingindex", true},
      {Hive::Hklm, usb_key(k_balanced_scheme), "Attributes", false},
      {Hive::Hkcu, usb_key(k_balanced_scheme), "ACSettingIndex", false},
      {Hive::Hklm, usb_key("Balanced"), "ACSettingIndex", false},
      {Hive::Hklm, usb_key(std::string(k_balanced_scheme) + "\\" + std::string(k_balanced_scheme)), "ACSettingIndex",
       false},
      {Hive::Hklm, usb_key(""), "ACSettingIndex", false},
      {Hive::Hklm,
       std::string(k_power_schemes_key) + "\\" + std::string(k_balanced_scheme) +
           "\\2a737441-1930-4402-8d77-b2bebba308a3\\0853a681-27c8-4100-a2fd-82013e970683",
       "ACSettingIndex", false},
      {Hive::Hklm, k_keyboard, "ACSettingIndex", false},
  };
  for (const Row& row : rows) {
    // The previous value is DWORD 1 in each row, so the verdict can differ only through hive, path
    // and name.
    const RegSnapshot reg{row.hive, row.path, row.name, RegValue::dword(1)};
    EXPECT_EQ(peripheral_may_restore(RegEntry{reg}), row.target) << row.path << " " << row.name;
  }
}

}  // namespace
}  // namespace tarvex::engine
