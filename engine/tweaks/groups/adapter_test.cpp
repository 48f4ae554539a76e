/*
 * Runs the network adapter tweak group against simulated hosts, from listing adapters and planning
 * their changes to tuning, group apply and restore. Most tests build a SimHost, keep a copy of its
 * whole state, act on it, and compare both the registry values and the stored snapshot afterwards.
 * Comparing whole states also catches a stray write outside the adapter under test. APPDATA points
 * at a temporary folder during each test, and the snapshot is read back through load_snapshots
 * rather than remembered.
 */
#include "engine/tweaks/groups/adapter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "engine/common/utf8.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/device/device_facts.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

// In table order: the tests compare this list with NIC_KEYWORDS by index and expect it as the
// keyword list of a fully tunable adapter, so a row added to the table needs its name here at the
// same position.
const std::vector<std::string> k_all_keywords = {"*InterruptModeration", "*RSS", "*LsoV2IPv4",
                                                 "*LsoV2IPv6",           "*EEE", "AdvancedEEE",
                                                 "EnableGreenEthernet",  "PowerSavingMode", "PowerDownPll"};

std::string key(std::string_view subkey) { return network_adapter_key(subkey); }

// The desktop with its Hyper-V adapter (0003) given two keywords, one a DWORD.
SimHost desktop_with_two_tunable() {
  SimHost host = SimHost::desktop();
  // Both values start opposite to their targets (*RSS 0 to 1, PowerSavingMode 1 to 0), so tuning
  // has to change them and a restore has something to undo.
  host.set_reg(Hive::Hklm, key("0003"), "*RSS", RegValue::dword(0));
  host.set_reg(Hive::Hklm, key("0003"), "PowerSavingMode", RegValue::dword(1));
  return host;
}

class AdapterGroup : public ::testing::Test {
 protected:
  // Loads the snapshots again at each call, so a test sees what was really stored; nothing when
  // the adapter group has no snapshot.
  static std::optional<Snapshot> stored() { return load_snapshots().adapter; }

  // Reduces the recorded values to their key paths by dropping neighbours that are equal: nine
  // values of one adapter give one path. A path would appear twice if the records of two adapters
  // were interleaved.
  static std::vector<std::string> stored_paths() {
    std::vector<std::string> paths;
    if (const auto snapshot = stored()) {
      for (const RegSnapshot& reg : snapshot->regs) {
        if (paths.empty() || paths.back() != reg.path) paths.push_back(reg.path);
      }
    }
    return paths;
  }

  // Must stay above appdata_: members are built in order of declaration, and the variable takes
  // its value from this folder's path.
  testing::TempDir data_;
  testing::ScopedEnv appdata_{"APPDATA", path_to_utf8(data_.path())};
};

TEST_F(AdapterGroup, KeywordTableAndDisplayItems) {
  // Stops the test on a size mismatch, because the loop below indexes the fixed arrays of nine by
  // the table's size.
  ASSERT_EQ(NIC_KEYWORDS.size(), k_all_keywords.size());
  // Targets by index: *RSS and the two *LsoV2 keywords are set to 1, the other six to 0.
  const std::uint32_t values[] = {0, 1, 1, 1, 0, 0, 0, 0, 0};
  const char* sections[] = {"interrupts", "offload", "offload", "offload", "nic_power",
                            "nic_power",  "nic_power", "nic_power", "nic_power"};
  const auto views = adapter_display_items();
  ASSERT_EQ(views.size(), NIC_KEYWORDS.size());
  for (std::size_t i = 0; i < NIC_KEYWORDS.size(); ++i) {
    EXPECT_EQ(NIC_KEYWORDS[i].keyword, k_all_keywords[i]);
    EXPECT_EQ(NIC_KEYWORDS[i].value, values[i]) << i;
    EXPECT_EQ(NIC_KEYWORDS[i].view.section, sections[i]) << i;
    // The first row, *InterruptModeration, is the one risky change and also the one row that
    // carries a requirement.
    EXPECT_EQ(NIC_KEYWORDS[i].view.impact, i == 0 ? Impact::Risky : Impact::Moderate) << i;
    EXPECT_EQ(has_requirement(NIC_KEYWORDS[i].view.requirement), i == 0) << i;
    EXPECT_EQ(views[i], NIC_KEYWORDS[i].view);
  }
  EXPECT_EQ(NIC_KEYWORDS[0].view.requirement, Requirement(NicFamilies{{NicFamily::Intel, NicFamily::Realtek}}));
  EXPECT_EQ(NIC_KEYWORDS[1].view.section_title, "آفلود و پردازش بسته");
}

TEST_F(AdapterGroup, ListsTheFourDigitSubkeysWithTheirKeywords) {
  struct Row {
    bool laptop;
    std::vector<NetworkAdapter> expected;
  };
  // An adapter without keywords carries this text as its reason; a tunable one carries nothing
  // there.
  const std::optional<std::string> none = std::string(k_no_tunable_keywords);
  const Row rows[] = {
      {false,
       {{"0000", "Realtek Gaming 2.5GbE Family Controller", k_all_keywords, std::nullopt, true},
        {"0001", "Intel(R) Wi-Fi 6E AX210 160MHz", {}, none, false},
        {"0002", "WAN Miniport (IP)", {}, none, false},
        {"0003", "Hyper-V Virtual Ethernet Adapter", {}, none, false}}},
      {true,
       {{"0000", "Intel(R) Wi-Fi 6 AX201 160MHz", {}, none, false},
        {"0001", "Realtek PCIe GbE Family Controller", k_all_keywords, std::nullopt, true},
        {"0002", "Bluetooth Device (Personal Area Network)", {}, none, false}}},
  };
  for (const Row& row : rows) {
    SimHost host = row.laptop ? SimHost::laptop() : SimHost::desktop();
    EXPECT_EQ(list_network_adapters(host), row.expected) << (row.laptop ? "laptop" : "desktop");
  }

  // Names fall back to the subkey; any value of a keyword counts, even an empty text.
  SimHost host;
  // An empty description and one stored as a DWORD both count as no name. Key 0010 is written
  // before 0002, yet 0002 is expected first in the list.
  host.set_reg(Hive::Hklm, key("0010"), "DriverDesc", RegValue::sz(""));
  host.set_reg(Hive::Hklm, key("0010"), "PowerDownPll", RegValue::sz(""));
  host.set_reg(Hive::Hklm, key("0002"), "DriverDesc", RegValue::dword(1));
  host.set_reg(Hive::Hklm, key("0002"), "*RSS", RegValue::dword(1));
  host.set_reg(Hive::Hklm, key("0002"), "*EEE", RegValue::sz("0"));
  // Three digits and a plain word are not adapter subkeys, so neither key may show up below.
  host.create_reg_key(Hive::Hklm, key("000"));
  host.create_reg_key(Hive::Hklm, key("Configuration"));
  // Keywords follow the order of the table, and just the ones present are named.
  const std::vector<NetworkAdapter> expected = {
      {"0002", "0002", {"*RSS", "*EEE"}, std::nullopt, true},
      {"0010", "0010", {"PowerDownPll"}, std::nullopt, true},
  };
  EXPECT_EQ(list_network_adapters(host), expected);

  // A failed enumeration gives an empty list, not an error.
  host.set_failing("reg_subkeys", true);
  EXPECT_TRUE(list_network_adapters(host).empty());
}

TEST_F(AdapterGroup, PlanKeepsTheDriversTypeAndChecksTheRequirement) {
  SimHost host = desktop_with_two_tunable();
  const auto realtek = adapter_plan(host, "0000");
  // The simulated Realtek adapter holds all nine keywords as the text "1".
  ASSERT_EQ(realtek.size(), 9u);
  for (std::size_t i = 0; i < realtek.size(); ++i) {
    EXPECT_EQ(realtek[i].path, key("0000"));
    EXPECT_EQ(realtek[i].keyword, k_all_keywords[i]);
    EXPECT_EQ(realtek[i].previous, RegValue::sz("1"));
    // *RSS already holds its target and is planned all the same.
    EXPECT_EQ(realtek[i].value, RegValue::sz(std::to_string(NIC_KEYWORDS[i].value))) << i;
  }
  const std::vector<NicKeyChange> hyper_v = {
      {key("0003"), RegValue::dword(0), RegValue::dword(1), "*RSS"},
      {key("0003"), RegValue::dword(1), RegValue::dword(0), "PowerSavingMode"},
  };
  EXPECT_EQ(adapter_plan(host, "0003"), hyper_v);
  // Three ways to an empty plan: an adapter without keywords, a subkey that does not exist, and a
  // name that is not four digits.
  EXPECT_TRUE(adapter_plan(host, "0001").empty());
  EXPECT_TRUE(adapter_plan(host, "0009").empty());
  EXPECT_TRUE(adapter_plan(host, "Properties").empty());

  // Interrupt moderation needs an Intel or Realtek driver on the machine.
  SimHost other;
  other.set_reg(Hive::Hklm, key("0000"), "ProviderName", RegValue::sz("Marvell"));
  other.set_reg(Hive::Hklm, key("0000"), "*InterruptModeration", RegValue::sz("1"));
  // The listing does not look at requirements, so this adapter counts as tunable although its plan
  // is empty.
  EXPECT_EQ(list_network_adapters(other).at(0).tunable, true);
  EXPECT_TRUE(adapter_plan(other, "0000").empty());
  const MachineState before = other.state();
  // With an empty plan, tuning one adapter answers false while applying the group answers true;
  // neither stores a snapshot or touches the registry.
  EXPECT_FALSE(tune_adapter(other, "0000"));
  EXPECT_TRUE(apply_group(other, "adapter", {}));
  EXPECT_FALSE(stored());
  EXPECT_EQ(other.state(), before);
  // The requirement is met by the machine and not by the adapter itself: a second key with an
  // Intel provider and no keywords is enough to let the one keyword of 0000 into its plan.
  other.set_reg(Hive::Hklm, key("0001"), "ProviderName", RegValue::sz("Intel"));
  EXPECT_EQ(adapter_plan(other, "0000").size(), 1u);
}

TEST_F(AdapterGroup, ApplyThenRestoreLeavesTheMachineAsItWas) {
  for (const bool laptop : {false, true}) {
    for (const bool elevated : {true, false}) {
      SCOPED_TRACE(std::string(laptop ? "laptop" : "desktop") + (elevated ? " elevated" : " not elevated"));
      SimHost host = laptop ? SimHost::laptop() : SimHost::desktop();
      host.set_elevated(elevated);
      const MachineState before = host.state();
      // The Realtek adapter is the one with keywords on both machines, under 0001 on the laptop
      // and 0000 on the desktop.
      const std::string tuned = key(laptop ? "0001" : "0000");

      // Applying answers true even without elevation, where no value changes and no snapshot is
      // left behind.
      EXPECT_TRUE(apply_group(host, "adapter", {}));
      if (elevated) {
        ASSERT_TRUE(stored());
        EXPECT_EQ(stored()->regs.size(), 9u);
        EXPECT_EQ(stored_paths(), std::vector<std::string>{tuned});
        EXPECT_EQ(host.reg_read(Hive::Hklm, tuned, "*InterruptModeration"), RegValue::sz("0"));
        EXPECT_EQ(host.reg_read(Hive::Hklm, tuned, "PowerDownPll"), RegValue::sz("0"));
      } else {
        EXPECT_FALSE(stored());
        EXPECT_EQ(host.state(), before);
      }
      // Also run after the apply without elevation, where there is no snapshot and the restore has
      // to leave the machine alone.
      restore_group(host, "adapter");
      EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
      EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
    }
  }
}

TEST_F(AdapterGroup, RefusedWritesAreNoTuning) {
  SimHost host = desktop_with_two_tunable();
  host.set_elevated(false);
  const MachineState before = host.state();
  // Unlike the group apply, tuning a single adapter reports refused writes as false, and it leaves
  // no snapshot file.
  EXPECT_FALSE(tune_adapter(host, "0000"));
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
  EXPECT_FALSE(std::filesystem::exists(snapshot_path()));

  // An earlier elevated tuning stays as it was.
  host.set_elevated(true);
  ASSERT_TRUE(tune_adapter(host, "0000"));
  const std::optional<Snapshot> tuned = stored();
  host.set_elevated(false);
  // A failed attempt on 0003 must neither replace nor drop the record of 0000, or the values tuned
  // there could no longer be put back.
  EXPECT_FALSE(tune_adapter(host, "0003"));
  EXPECT_EQ(stored(), tuned);
}

TEST_F(AdapterGroup, TuningAnotherAdapterPutsTheFirstBack) {
  SimHost host = desktop_with_two_tunable();
  const MachineState before = host.state();

  ASSERT_TRUE(tune_adapter(host, "0000"));
  EXPECT_EQ(host.reg_read(Hive::Hklm, key("0000"), "*EEE"), RegValue::sz("0"));
  EXPECT_EQ(stored_paths(), std::vector<std::string>{key("0000")});

  // One adapter is tuned at a time: 0000 gets its old "1" values back, and the snapshot afterwards
  // names 0003 alone.
  ASSERT_TRUE(tune_adapter(host, "0003"));
  EXPECT_EQ(host.reg_read(Hive::Hklm, key("0000"), "*EEE"), RegValue::sz("1"));
  EXPECT_EQ(host.reg_read(Hive::Hklm, key("0000"), "*InterruptModeration"), RegValue::sz("1"));
  EXPECT_EQ(host.reg_read(Hive::Hklm, key("0003"), "*RSS"), RegValue::dword(1));
  EXPECT_EQ(host.reg_read(Hive::Hklm, key("0003"), "PowerSavingMode"), RegValue::dword(0));
  // The values from before the tuning: *RSS was 0 and PowerSavingMode was 1.
  const std::vector<RegSnapshot> only_second = {
      {Hive::Hklm, key("0003"), "*RSS", RegValue::dword(0)},
      {Hive::Hklm, key("0003"), "PowerSavingMode", RegValue::dword(1)},
  };
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->regs, only_second);

  // Tuning the same adapter again records the machine's own values, not the tuned ones.
  ASSERT_TRUE(tune_adapter(host, "0003"));
  EXPECT_EQ(stored()->regs, only_second);

  // An adapter without keywords changes nothing, the earlier tuning included.
  const std::string file = testing::read_file(snapshot_path());
  const MachineState tuned = host.state();
  EXPECT_FALSE(tune_adapter(host, "0001"));
  EXPECT_FALSE(tune_adapter(host, "0042"));
  EXPECT_EQ(testing::read_file(snapshot_path()), file);
  EXPECT_EQ(host.state(), tuned);

  // A single restore brings back the starting state after several tunings, since 0000 was already
  // put back when 0003 was tuned.
  restore_group(host, "adapter");
  EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

TEST_F(AdapterGroup, TuningAfterTheDashboardPutsEveryAdapterBack) {
  SimHost host = desktop_with_two_tunable();
  const MachineState before = host.state();
  ASSERT_TRUE(apply_group(host, "adapter", {}));
  // The group apply covers both tunable adapters and records them in subkey order.
  EXPECT_EQ(stored_paths(), (std::vector<std::string>{key("0000"), key("0003")}));

  // Choosing one adapter after the group apply narrows the tuning: 0003 returns to PowerSavingMode
  // 1, while 0000 stays tuned at "0".
  ASSERT_TRUE(tune_adapter(host, "0000"));
  EXPECT_EQ(stored_paths(), std::vector<std::string>{key("0000")});
  EXPECT_EQ(host.reg_read(Hive::Hklm, key("0003"), "PowerSavingMode"), RegValue::dword(1));
  EXPECT_EQ(host.reg_read(Hive::Hklm, key("0000"), "PowerSavingMode"), RegValue::sz("0"));

  restore_group(host, "adapter");
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

TEST_F(AdapterGroup, MalformedSubkeysAreRefusedWithoutTheStoreLock) {
  SimHost host = SimHost::desktop();
  const MachineState before = host.state();
  {
    // Held by this thread while the calls run on another one: a tune_adapter that took the lock
    // before checking the subkey would block, and the wait below would time out after ten seconds.
    const auto lock = lock_snapshots();
    auto answer = std::async(std::launch::async, [&host] {
      bool any = false;
      // Too short, too long, a letter among the digits, a full-width zero, a backslash at either
      // end and a leading space.
      for (const char* subkey : {"00", "00000", "00a0", "０000", "0000\\", "\\0000", " 0000"}) {
        // The compound assignment does not short-circuit, so all the subkeys are tried even after
        // one was accepted.
        any |= tune_adapter(host, subkey);
      }
      return any;
    });
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(answer.get());
  }
  EXPECT_EQ(host.state(), before);
  // The lock ended with the block above, so a well-formed subkey goes through on the same host.
  EXPECT_TRUE(tune_adapter(host, "0000"));
}

TEST_F(AdapterGroup, RestoreTargetsAreTheKeywordsOfAdapterKeys) {
  struct Row {
    Hive hive;
    std::string path;
    const char* name;
    bool target;
  };
  // The second row shows that path and keyword match without regard to case, and that the adapter
  // need not exist, as no host is passed. The refused rows each miss one condition: the keyword,
  // the hive, or the exact shape of the key.
  const Row rows[] = {
      {Hive::Hklm, key("0000"), "*InterruptModeration", true},
      {Hive::Hklm, ascii_lower(key("0123")), "powerdownpll", true},
      {Hive::Hklm, key("0000"), "DriverDesc", false},
      {Hive::Hklm, key("0000"), "*SpeedDuplex", false},
      {Hive::Hkcu, key("0000"), "*RSS", false},
      {Hive::Hklm, key("000a"), "*RSS", false},
      {Hive::Hklm, key("00000"), "*RSS", false},
      {Hive::Hklm, key("Properties"), "*RSS", false},
      {Hive::Hklm, key("0000") + "\\Ndi", "*RSS", false},
      {Hive::Hklm, k_network_class_key, "*RSS", false},
  };
  for (const Row& row : rows) {
    const RegSnapshot reg{row.hive, row.path, row.name, RegValue::sz("1")};
    EXPECT_EQ(adapter_may_restore(RegEntry{reg}), row.target) << row.path << " " << row.name;
  }
}

}  // namespace
}  // namespace tarvex::engine
