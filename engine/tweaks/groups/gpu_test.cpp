/*
 * Checks the GPU group at three levels: the fixed list of registry items, the plan of driver-key
 * writes, and whole apply and restore runs against a simulated host. The runs pass the old values
 * through the snapshot file, which the fixture keeps in a temporary directory. Stored values must
 * be read between apply and restore, because a complete restore leaves no file behind.
 */
#include "engine/tweaks/groups/gpu.hpp"

#include <gtest/gtest.h>

#include "engine/common/utf8.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

constexpr const char* k_dvr_policy = "SOFTWARE\\Policies\\Microsoft\\Windows\\GameDVR";

std::string adapter(std::string_view instance) { return display_adapter_key(instance); }

class GpuGroup : public ::testing::Test {
 protected:
  // Loads the store afresh on each call, so it shows what apply saved to disk. With no gpu record
  // it gives an empty list, which the size checks then report.
  static std::vector<RegSnapshot> stored_regs() {
    const GroupSnapshot store = load_snapshots();
    return store.gpu ? store.gpu->regs : std::vector<RegSnapshot>{};
  }

  // Must stay above appdata_: members are built in order, and the variable takes its text from
  // this path.
  testing::TempDir data_;
  testing::ScopedEnv appdata_{"APPDATA", path_to_utf8(data_.path())};
};

TEST_F(GpuGroup, SevenItems) {
  struct Row {
    Hive hive;
    const char* name;
    std::uint32_t value;
    const char* section;
  };
  const Row rows[] = {
      {Hive::Hklm, "HwSchMode", 2, "gpu_scheduling"},
      {Hive::Hklm, "AllowGameDVR", 0, "capture"},
      {Hive::Hkcu, "GameDVR_Enabled", 0, "capture"},
      {Hive::Hkcu, "GameDVR_FSEBehaviorMode", 2, "fullscreen"},
      {Hive::Hkcu, "GameDVR_HonorUserFSEBehaviorMode", 1, "fullscreen"},
      {Hive::Hkcu, "GameDVR_DXGIHonorFSEWindowsCompatible", 1, "fullscreen"},
      {Hive::Hkcu, "AppCaptureEnabled", 0, "capture"},
  };
  const auto items = gpu_items();
  // Fatal, because the loop below runs to items.size() and would read past rows if the group had
  // more items.
  ASSERT_EQ(items.size(), std::size(rows));
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].hive, rows[i].hive) << rows[i].name;
    EXPECT_EQ(items[i].name, rows[i].name);
    EXPECT_EQ(items[i].value, RegValue::dword(rows[i].value)) << rows[i].name;
    EXPECT_EQ(items[i].section, rows[i].section) << rows[i].name;
    // The two machine-wide rows need administrator rights and the five per-user rows do not; the
    // counts 8 and 5 in the round-trip test rest on this split.
    EXPECT_EQ(items[i].needs_admin, rows[i].hive == Hive::Hklm) << rows[i].name;
    EXPECT_EQ(items[i].impact, Impact::Moderate);
  }
  EXPECT_EQ(items[0].path, "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers");
  EXPECT_EQ(items[1].path, k_dvr_policy);
  EXPECT_EQ(items[6].path, "Software\\Microsoft\\Windows\\CurrentVersion\\GameDVR");
}

TEST_F(GpuGroup, DriverKeysOfAmdAndNvidiaAdapters) {
  SimHost host;
  // Only the provider tells the vendor here, in capitals and next to a description that says
  // nothing, so the match has to ignore case.
  host.set_reg(Hive::Hklm, adapter("0001"), "ProviderName", RegValue::sz("ADVANCED MICRO DEVICES, INC."));
  host.set_reg(Hive::Hklm, adapter("0001"), "DriverDesc", RegValue::sz("Display"));
  host.set_reg(Hive::Hklm, adapter("0001"), "EnableUlps", RegValue::dword(1));
  // Set after 0001 but expected before it, since the plan follows instance order. With no provider
  // in the key, the description decides the vendor.
  host.set_reg(Hive::Hklm, adapter("0000"), "DriverDesc", RegValue::sz("AMD Radeon RX 7800 XT"));
  host.set_reg(Hive::Hklm, adapter("0000"), "EnableUlps", RegValue::sz("1"));
  // NVIDIA's value in an AMD key, an AMD adapter without the value, an Intel
  // adapter: nothing planned for any of them.
  host.set_reg(Hive::Hklm, adapter("0000"), "DisableDynamicPstate", RegValue::dword(0));
  host.set_reg(Hive::Hklm, adapter("0002"), "DriverDesc", RegValue::sz("Radeon Pro"));
  host.set_reg(Hive::Hklm, adapter("0003"), "DriverDesc", RegValue::sz("Intel(R) UHD Graphics"));
  host.set_reg(Hive::Hklm, adapter("0003"), "EnableUlps", RegValue::dword(1));
  host.set_reg(Hive::Hklm, adapter("0004"), "DriverDesc", RegValue::sz("NVIDIA GeForce RTX 4070"));
  host.set_reg(Hive::Hklm, adapter("0004"), "DisableDynamicPstate", RegValue::sz("0"));

  // The new value takes the kind of the old one: text "1" becomes text "0", while number 1 becomes
  // number 0.
  const std::vector<GpuKeyChange> expected = {
      {adapter("0000"), "EnableUlps", RegValue::sz("1"), RegValue::sz("0")},
      {adapter("0001"), "EnableUlps", RegValue::dword(1), RegValue::dword(0)},
      {adapter("0004"), "DisableDynamicPstate", RegValue::sz("0"), RegValue::sz("1")},
  };
  EXPECT_EQ(gpu_vendor_keys(host), expected);
}

TEST_F(GpuGroup, ApplyThenRestoreLeavesTheMachineAsItWas) {
  struct Row {
    bool laptop;
    bool elevated;
    std::size_t recorded;
    const char* nvidia;  // the NVIDIA adapter's instance
  };
  // 8 is the seven items plus one driver value. Without elevation the two HKLM items and the
  // driver value drop out, so 8 - 3 = 5 remain.
  const Row rows[] = {
      {false, true, 8, "0000"},
      {false, false, 5, "0000"},
      {true, true, 8, "0001"},
      {true, false, 5, "0001"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.laptop ? "laptop" : "desktop") + (row.elevated ? " elevated" : " not elevated"));
    SimHost host = row.laptop ? SimHost::laptop() : SimHost::desktop();
    host.set_elevated(row.elevated);
    SimHost expected = host;
    // The policy key is created by its write; putting the value back deletes
    // the value only.
    if (row.elevated) expected.create_reg_key(Hive::Hklm, k_dvr_policy);

    EXPECT_TRUE(apply_group(host, "gpu", {}));
    const auto regs = stored_regs();
    ASSERT_EQ(regs.size(), row.recorded);
    const auto pstate = host.reg_read(Hive::Hklm, adapter(row.nvidia), "DisableDynamicPstate");
    if (row.elevated) {
      // The driver value comes last because the capture hook appends after the items. The record
      // holds the old 0, while the host already has the new 1.
      EXPECT_EQ(regs.back(), (RegSnapshot{Hive::Hklm, adapter(row.nvidia), "DisableDynamicPstate", RegValue::dword(0)}));
      EXPECT_EQ(pstate, RegValue::dword(1));
      EXPECT_EQ(host.reg_read(Hive::Hklm, "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers", "HwSchMode"),
                RegValue::dword(2));
    } else {
      for (const auto& reg : regs) EXPECT_EQ(reg.hive, Hive::Hkcu) << reg.name;
      EXPECT_EQ(pstate, RegValue::dword(0));
    }
    EXPECT_EQ(host.reg_read(Hive::Hkcu, "System\\GameConfigStore", "GameDVR_FSEBehaviorMode"), RegValue::dword(2));

    restore_group(host, "gpu");
    // No other group was applied and every entry went back, so there is nothing left to store.
    EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
    EXPECT_EQ(host.state(), expected.state()) << state_difference(expected.state(), host.state());
  }
}

TEST_F(GpuGroup, TextValuesStayText) {
  SimHost host = SimHost::desktop();
  host.set_reg(Hive::Hklm, adapter("0000"), "DisableDynamicPstate", RegValue::sz("0"));
  ASSERT_TRUE(apply_group(host, "gpu", {}));
  EXPECT_EQ(host.reg_read(Hive::Hklm, adapter("0000"), "DisableDynamicPstate"), RegValue::sz("1"));
  restore_group(host, "gpu");
  EXPECT_EQ(host.reg_read(Hive::Hklm, adapter("0000"), "DisableDynamicPstate"), RegValue::sz("0"));
}

TEST_F(GpuGroup, MissingValuesAreNeverCreated) {
  SimHost host = SimHost::desktop();
  host.set_reg(Hive::Hklm, adapter("0001"), "ProviderName", RegValue::sz("Advanced Micro Devices, Inc."));
  ASSERT_TRUE(apply_group(host, "gpu", {}));
  EXPECT_FALSE(host.reg_read(Hive::Hklm, adapter("0001"), "EnableUlps"));
  // Seven items and the existing value at 0000. A write planned for the missing EnableUlps would
  // have made it nine.
  EXPECT_EQ(stored_regs().size(), 8u);
}

TEST_F(GpuGroup, RestoreTargetsAreTheDriverValues) {
  struct Row {
    Hive hive;
    std::string path;
    const char* name;
    bool target;
  };
  // An instance is exactly four decimal digits, so "000a" and "00000" fail, as do a subkey and the
  // class key itself. Hive and value name must fit too, but letter case does not matter.
  const Row rows[] = {
      {Hive::Hklm, adapter("0000"), "DisableDynamicPstate", true},
      {Hive::Hklm, adapter("0012"), "enableulps", true},
      {Hive::Hklm, ascii_lower(adapter("0001")), "EnableUlps", true},
      {Hive::Hkcu, adapter("0000"), "EnableUlps", false},
      {Hive::Hklm, adapter("0000"), "DriverDesc", false},
      {Hive::Hklm, adapter("000a"), "EnableUlps", false},
      {Hive::Hklm, adapter("00000"), "EnableUlps", false},
      {Hive::Hklm, adapter("0000") + "\\Settings", "EnableUlps", false},
      {Hive::Hklm, std::string(k_display_class_key), "EnableUlps", false},
  };
  for (const auto& row : rows) {
    const RegSnapshot reg{row.hive, row.path, row.name, std::nullopt};
    // The predicate gets no host, so it can judge only by the entry and cannot look up the
    // adapter's vendor. RegEntry holds a reference, so reg has to outlive the call.
    EXPECT_EQ(gpu_may_restore(RegEntry{reg}), row.target) << row.path << " " << row.name;
  }
}

}  // namespace
}  // namespace tarvex::engine
