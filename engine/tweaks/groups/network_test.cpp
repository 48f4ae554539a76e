/*
 * Tests the network group at two levels. The first tests look at the item lists and call the hooks
 * directly on a simulated host. Later ones go through apply_group, apply_group_profile and
 * restore_group, so that the snapshot file takes part, and compare the whole machine state before
 * and after. The fixture points APPDATA at a temporary folder, which keeps stored snapshots apart
 * from the user's own.
 */
#include "engine/tweaks/groups/network.hpp"

#include <gtest/gtest.h>

#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/recording_journal.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

// These paths are written out again because the group's constants are local to its own source
// file. A change to one copy alone makes the expectations fail.
constexpr const char* k_system_profile = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile";
constexpr const char* k_games_task =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games";
constexpr const char* k_psched = "SOFTWARE\\Policies\\Microsoft\\Windows\\Psched";
constexpr const char* k_interfaces = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";

std::string interface_key(std::string_view subkey) { return std::string(k_interfaces) + "\\" + std::string(subkey); }

// The reference points into the group's static table, so it stays valid after the call. An unknown
// id throws, which makes a misspelt one fail the test at once.
const GroupProfile& profile(std::string_view id) {
  for (const GroupProfile& p : network_profiles()) {
    if (p.id == id) return p;
  }
  throw std::logic_error("no such profile");
}

// Returns the first item with that name, compared with exact letter case; the path is not
// considered.
std::optional<RegValue> value_of(const std::vector<RegTweak>& items, std::string_view name) {
  for (const RegTweak& item : items) {
    if (item.name == name) return item.value;
  }
  return std::nullopt;
}

class NetworkGroup : public ::testing::Test {
 protected:
  static std::optional<Snapshot> stored() { return load_snapshots().network; }

  // An empty result has two meanings: the value was recorded as absent, or it was not recorded at
  // all. Only the second adds a test failure. Interfaces share value names, so for those the first
  // recorded interface answers.
  static std::optional<RegValue> previous_of(std::string_view name) {
    const auto snapshot = stored();
    if (snapshot) {
      for (const RegSnapshot& reg : snapshot->regs) {
        if (reg.name == name) return reg.previous;
      }
    }
    ADD_FAILURE() << "not recorded: " << name;
    return std::nullopt;
  }

  // Must stay declared before appdata_, whose initialiser uses its path; members are built in
  // declaration order and destroyed in reverse, so the variable is dealt with before the folder
  // goes.
  testing::TempDir data_;
  testing::ScopedEnv appdata_{"APPDATA", path_to_utf8(data_.path())};
};

// Pins the order and content of the lists. The six base items come first in every list, so the
// policy items start at index 6.
TEST_F(NetworkGroup, ListsAndProfiles) {
  const auto default_list = network_items();
  ASSERT_EQ(default_list.size(), 6u);
  const char* names[] = {"NetworkThrottlingIndex", "SystemResponsiveness", "Priority",
                         "Scheduling Category",    "SFIO Priority",        "NonBestEffortLimit"};
  for (std::size_t i = 0; i < default_list.size(); ++i) {
    EXPECT_EQ(default_list[i].name, names[i]);
    EXPECT_EQ(default_list[i].hive, Hive::Hklm);
    EXPECT_TRUE(default_list[i].needs_admin);
    EXPECT_EQ(default_list[i].impact, Impact::Moderate);
  }
  EXPECT_EQ(default_list[0].value, RegValue::dword(0xFFFFFFFFu));
  EXPECT_EQ(default_list[3].value, RegValue::sz("High"));
  EXPECT_EQ(default_list[5].path, k_psched);
  EXPECT_TRUE(network_needs_admin());

  struct Row {
    const char* profile;
    std::uint32_t responsiveness;
  };
  for (const Row row : {Row{"balanced", 10}, Row{"aggressive", 0}}) {
    const auto items = profile(row.profile).items("Game.EXE");
    // Six base items and eleven policy values.
    ASSERT_EQ(items.size(), 17u) << row.profile;
    EXPECT_EQ(value_of(items, "SystemResponsiveness"), RegValue::dword(row.responsiveness)) << row.profile;
    EXPECT_EQ(value_of(items, "Application Name"), RegValue::sz("Game.EXE")) << row.profile;
    EXPECT_EQ(value_of(items, "DSCP Value"), RegValue::sz("46"));
    EXPECT_EQ(value_of(items, "Throttle Rate"), RegValue::sz("-1"));
    EXPECT_EQ(items[6].name, "Version");
    EXPECT_EQ(items[16].name, "Throttle Rate");
    for (std::size_t i = 6; i < items.size(); ++i) {
      EXPECT_EQ(items[i].path, k_qos_policy_key);
      EXPECT_EQ(items[i].section, "qos");
      EXPECT_TRUE(items[i].value.is_sz());
      EXPECT_EQ(items[i].view(), items[6].view());
    }
  }
  EXPECT_EQ(value_of(network_items(), "SystemResponsiveness"), RegValue::dword(10));
  // The default list is the balanced profile without its policy.
  const auto balanced = network_balanced_items(std::nullopt);
  ASSERT_EQ(balanced.size(), default_list.size());
  for (std::size_t i = 0; i < balanced.size(); ++i) {
    EXPECT_EQ(std::tie(balanced[i].path, balanced[i].name, balanced[i].value),
              std::tie(default_list[i].path, default_list[i].name, default_list[i].value));
  }
}

TEST_F(NetworkGroup, QosPolicyNamesTheExecutableFileOnly) {
  // 256 letters and the four characters of .exe make 260, the longest name accepted.
  const std::string longest = std::string(256, 'a') + ".exe";
  struct Row {
    std::optional<std::string> given;
    std::optional<std::string> policy_name;  // nothing: no policy items
  };
  // The limit applies to the last path component alone: in the final row the full path has 269
  // characters, yet its name of 260 passes. One more letter in the name, as in the row before, is
  // refused. The name ..exe does end in .exe, but fails on its two dots.
  const Row rows[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"game.exe", "game.exe"},
      {"cs2.EXE", "cs2.EXE"},
      {"C:\\Games\\Valorant\\VALORANT-Win64-Shipping.exe", "VALORANT-Win64-Shipping.exe"},
      {"D:/SteamLibrary/steamapps/common/dota 2/dota2.exe", "dota2.exe"},
      {"C:\\Games\\", std::nullopt},
      {"C:game.exe", std::nullopt},
      {"game:1.exe", std::nullopt},
      {"ga..me.exe", std::nullopt},
      {"..exe", std::nullopt},
      {"game.exe.txt", std::nullopt},
      {"game.ex", std::nullopt},
      {longest, longest},
      {"a" + longest, std::nullopt},
      {"C:\\Games\\" + longest, longest},
  };
  for (const Row& row : rows) {
    const auto given = row.given ? std::optional<std::string_view>(*row.given) : std::nullopt;
    for (const GroupProfile& p : network_profiles()) {
      const auto items = p.items(given);
      // A refused name costs the profile its policy only; the six base items remain.
      EXPECT_EQ(items.size(), row.policy_name ? 17u : 6u) << p.id << " " << row.given.value_or("(none)");
      if (row.policy_name) {
        EXPECT_EQ(value_of(items, "Application Name"), RegValue::sz(*row.policy_name));
      }
    }
  }
}

TEST_F(NetworkGroup, HooksTuneEveryInterfaceNamedByABracedGuid) {
  SimHost host;
  // Upper, lower and mixed case digits all count as a GUID.
  const char* tuned[] = {"{00000000-0000-0000-0000-000000000000}", "{3F2A1C44-8b7d-4e19-A0C5-6d2e9b817f30}"};
  // Each name breaks the pattern in one way: no subkey GUID at all, no braces, the letter g among
  // the digits, one digit too few, one too many, a plus in place of a dash, and round brackets.
  const char* skipped[] = {"Loopback", "3f2a1c44-8b7d-4e19-a0c5-6d2e9b817f30", "{3f2a1c44-8b7d-4e19-a0c5-6d2e9b817g30}",
                           "{3f2a1c44-8b7d-4e19-a0c5-6d2e9b817f3}", "{3f2a1c44-8b7d-4e19-a0c5-6d2e9b817f300}",
                           "{3f2a1c44+8b7d-4e19-a0c5-6d2e9b817f30}", "(3f2a1c44-8b7d-4e19-a0c5-6d2e9b817f30)"};
  for (const char* name : tuned) host.create_reg_key(Hive::Hklm, interface_key(name));
  for (const char* name : skipped) host.create_reg_key(Hive::Hklm, interface_key(name));
  // One value exists beforehand, so the capture has to show both a real previous value and absent
  // ones.
  host.set_reg(Hive::Hklm, interface_key(tuned[0]), "TcpAckFrequency", RegValue::dword(2));

  Snapshot snapshot;
  network_capture(host, snapshot);
  std::vector<RegSnapshot> expected;
  for (const char* name : tuned) {
    expected.push_back({Hive::Hklm, interface_key(name), "TCPNoDelay", std::nullopt});
    expected.push_back({Hive::Hklm, interface_key(name), "TcpAckFrequency", std::nullopt});
    expected.push_back({Hive::Hklm, interface_key(name), "TcpDelAckTicks", std::nullopt});
  }
  // Records run interface by interface in table order, so index 1 is TcpAckFrequency of the first
  // interface.
  expected[1].previous = RegValue::dword(2);
  EXPECT_EQ(snapshot.regs, expected);

  testing::RecordingJournal journal;
  network_apply(host, nullptr, journal);
  for (const char* name : tuned) {
    EXPECT_EQ(host.reg_read(Hive::Hklm, interface_key(name), "TCPNoDelay"), RegValue::dword(1));
    EXPECT_EQ(host.reg_read(Hive::Hklm, interface_key(name), "TcpAckFrequency"), RegValue::dword(1));
    EXPECT_EQ(host.reg_read(Hive::Hklm, interface_key(name), "TcpDelAckTicks"), RegValue::dword(0));
  }
  for (const char* name : skipped) EXPECT_FALSE(host.reg_read(Hive::Hklm, interface_key(name), "TCPNoDelay")) << name;

  // A host without interface keys: capture records nothing and apply leaves the state equal to
  // that of a new host.
  SimHost bare;
  Snapshot none;
  network_capture(bare, none);
  network_apply(bare, nullptr, journal);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(bare.state(), SimHost().state());
}

// Covers twelve cases: two machines, with and without elevation, and three ways to apply the
// group.
TEST_F(NetworkGroup, ApplyThenRestoreLeavesTheMachineAsItWas) {
  // Each machine, elevated or not, with the dashboard's list (no profile) and each profile.
  for (const bool laptop : {false, true}) {
    for (const bool elevated : {true, false}) {
      for (const std::optional<std::string_view> profile_id :
           {std::optional<std::string_view>(), std::optional<std::string_view>("balanced"),
            std::optional<std::string_view>("aggressive")}) {
        SCOPED_TRACE(std::string(laptop ? "laptop" : "desktop") + (elevated ? " elevated " : " not elevated ") +
                     std::string(profile_id.value_or("default")));
        SimHost host = laptop ? SimHost::laptop() : SimHost::desktop();
        host.set_elevated(elevated);
        // Copied before anything is applied, so it holds the machine's original values for the
        // final comparison.
        SimHost expected = host;
        if (elevated) {
          // Putting values back deletes values, not the keys the writes made.
          expected.create_reg_key(Hive::Hklm, k_psched);
          expected.create_reg_key(Hive::Hklm, k_games_task);
          if (profile_id) expected.create_reg_key(Hive::Hklm, k_qos_policy_key);
        }

        if (profile_id) {
          // Success is expected without elevation too, although nothing is then stored or written,
          // as the checks below show.
          EXPECT_TRUE(apply_group_profile(host, "network", profile(*profile_id), "C:\\Games\\Game.exe"));
        } else {
          EXPECT_TRUE(apply_group(host, "network", {}));
        }
        if (elevated) {
          ASSERT_TRUE(stored());
          // The last six are the interface values, three for each of two interfaces. The rest are
          // the base items, with the eleven policy values added for a profile.
          EXPECT_EQ(stored()->regs.size(), (profile_id ? 17u : 6u) + 6u);
          EXPECT_EQ(host.reg_read(Hive::Hklm, k_system_profile, "NetworkThrottlingIndex"),
                    RegValue::dword(0xFFFFFFFFu));
          EXPECT_EQ(host.reg_read(Hive::Hklm, k_qos_policy_key, "Application Name"),
                    profile_id ? std::optional(RegValue::sz("Game.exe")) : std::nullopt);
        } else {
          EXPECT_FALSE(stored());
          EXPECT_EQ(host.state(), expected.state());
        }

        // Also runs in the cases where nothing was stored, and must then leave the machine
        // unchanged.
        restore_group(host, "network");
        EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
        EXPECT_EQ(host.state(), expected.state()) << state_difference(expected.state(), host.state());
      }
    }
  }
}

// Applies two profiles and then the default list without a restore in between. Each step must
// first undo the one before it, or the snapshot would hold tuned values and the final restore
// could not bring back the original machine.
TEST_F(NetworkGroup, SwitchingProfilesRevertsTheFirstBeforeCapturingTheSecond) {
  SimHost host = SimHost::desktop();
  SimHost expected = host;
  for (const char* key : {k_psched, k_qos_policy_key}) expected.create_reg_key(Hive::Hklm, key);

  ASSERT_TRUE(apply_group_profile(host, "network", profile("balanced"), "C:\\Games\\First.exe"));
  EXPECT_EQ(host.reg_read(Hive::Hklm, k_system_profile, "SystemResponsiveness"), RegValue::dword(10));
  ASSERT_TRUE(apply_group_profile(host, "network", profile("aggressive"), "Second.exe"));
  EXPECT_EQ(host.reg_read(Hive::Hklm, k_system_profile, "SystemResponsiveness"), RegValue::dword(0));
  EXPECT_EQ(host.reg_read(Hive::Hklm, k_qos_policy_key, "Application Name"), RegValue::sz("Second.exe"));
  // The previous values are the machine's own, not the first profile's.
  EXPECT_EQ(previous_of("SystemResponsiveness"), RegValue::dword(20));
  // Absent, because the first policy was removed before the second capture. Otherwise First.exe
  // would be recorded here, and TcpAckFrequency below would show the tuned 1 in place of 2.
  EXPECT_EQ(previous_of("Application Name"), std::nullopt);
  EXPECT_EQ(previous_of("TcpAckFrequency"), RegValue::dword(2));

  // Switching on from the dashboard drops the game's policy.
  ASSERT_TRUE(apply_group(host, "network", {}));
  // The default list has no policy items, so the value is gone as a result of undoing the
  // aggressive profile, not of a new write.
  EXPECT_FALSE(host.reg_read(Hive::Hklm, k_qos_policy_key, "Application Name"));
  EXPECT_EQ(host.reg_read(Hive::Hklm, k_system_profile, "SystemResponsiveness"), RegValue::dword(10));
  // Still the machine's own 20 after three applies, neither the 10 nor the 0 written in between.
  EXPECT_EQ(previous_of("SystemResponsiveness"), RegValue::dword(20));

  restore_group(host, "network");
  expected.create_reg_key(Hive::Hklm, k_games_task);
  EXPECT_EQ(host.state(), expected.state()) << state_difference(expected.state(), host.state());
}

TEST_F(NetworkGroup, RestoreTargetsAreThePolicyAndInterfaceValues) {
  const std::string guid_key = interface_key("{3f2a1c44-8b7d-4e19-a0c5-6d2e9b817f30}");
  struct Row {
    Hive hive;
    std::string path;
    const char* name;
    bool target;
  };
  // Paths and value names match whatever their letter case. The refused rows differ from an
  // accepted one in the hive, the value name or the key, including a key below the interface and
  // the parent of all interfaces.
  const Row rows[] = {
      {Hive::Hklm, k_qos_policy_key, "Application Name", true},
      {Hive::Hklm, "software\\policies\\microsoft\\windows\\qos\\tarvex", "dscp value", true},
      {Hive::Hklm, k_qos_policy_key, "Other", false},
      {Hive::Hkcu, k_qos_policy_key, "Version", false},
      {Hive::Hklm, "SOFTWARE\\Policies\\Microsoft\\Windows\\QoS\\Other", "Version", false},
      {Hive::Hklm, guid_key, "TCPNoDelay", true},
      {Hive::Hklm, guid_key, "tcpdelackticks", true},
      {Hive::Hklm, guid_key, "EnableDHCP", false},
      {Hive::Hklm, interface_key("Loopback"), "TCPNoDelay", false},
      {Hive::Hklm, guid_key + "\\Sub", "TCPNoDelay", false},
      {Hive::Hklm, k_interfaces, "TCPNoDelay", false},
      {Hive::Hkcu, guid_key, "TCPNoDelay", false},
  };
  for (const Row& row : rows) {
    // The filter looks at the hive, path and name only, so the previous value can stay empty.
    const RegSnapshot reg{row.hive, row.path, row.name, std::nullopt};
    EXPECT_EQ(network_may_restore(RegEntry{reg}), row.target) << row.path << " " << row.name;
  }
}

}  // namespace
}  // namespace tarvex::engine
