/*
 * Pins down how the simulated machine behaves, from its JSON description to its file on disk. The
 * early tests check the embedded machines and the parser, and the middle ones drive registry,
 * services, power schemes and processes through Host calls. Tables then run operations without
 * elevation and with injected failures, comparing whole-machine states to show that a refused call
 * changed nothing. The last tests cover copying and moving, the bound file across a reopen, files
 * that are malformed, unreadable or too large, and concurrent writers. Tests build their own
 * hosts, so no state passes between them.
 */
#include "engine/sim/sim_host.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <thread>

#include "engine/sim/machines.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {
namespace {

// Built by appending: GCC 12 at -O3 warns falsely on literal + std::string.
std::string numbered(const char* prefix, long long n) {
  std::string text(prefix);
  text += std::to_string(n);
  return text;
}

// Both are written in lower case without braces, the form in which the host answers scheme GUIDs.
// Tests compare answers with them as plain text, so another spelling would fail.
constexpr const char* k_balanced = "381b4222-f694-41f0-9685-ff5bb260df2e";
constexpr const char* k_high = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
// Windows keeps one numbered subkey per adapter, such as "0000", below these two device class
// keys: network adapters here, display adapters in the next.
constexpr const char* k_net_class = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}";
constexpr const char* k_display_class =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

TEST(SimMachines, EmbeddedMachinesParse) {
  for (const std::string_view text : {desktop_machine_json(), laptop_machine_json()}) {
    // parse_machine is used here because its Result carries the reason for a refusal, which the
    // optional from from_json cannot. The message is built only when the check fails, so error()
    // is not called on a good result.
    const Result<SimMachine> machine = parse_machine(text);
    EXPECT_TRUE(machine.ok()) << machine.error();
  }
}

// Later tests lean on the same desktop: SysMain running, WerSvc stopped, Balanced active, 16
// logical processors. A change to the embedded machine may therefore need changes well beyond this
// test.
TEST(SimMachines, DesktopFacts) {
  SimHost host = SimHost::desktop();
  EXPECT_TRUE(host.is_elevated());
  EXPECT_EQ(host.cpu_info(), (CpuInfo{"AMD Ryzen 7 7800X3D 8-Core Processor", 8, 16, CpuVendor::Amd}));
  EXPECT_EQ(host.total_memory_mb(), 31901u);
  EXPECT_FALSE(host.has_battery());
  // Byte order: "ST..." sorts before "Sa...".
  EXPECT_EQ(host.physical_disks(), (std::vector<DiskInfo>{{"ST2000DM008-2FR102", DiskMedia::HardDisk},
                                                          {"Samsung SSD 990 PRO 2TB", DiskMedia::SolidState}}));
  EXPECT_EQ(host.active_power_scheme(), k_balanced);
  EXPECT_EQ(host.power_schemes().size(), 3u);
  const char* version = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  EXPECT_EQ(host.reg_read(Hive::Hklm, version, "CurrentBuild"), RegValue::sz("22631"));
  EXPECT_EQ(host.reg_read(Hive::Hklm, version, "DisplayVersion"), RegValue::sz("23H2"));
  EXPECT_EQ(host.reg_read(Hive::Hklm, version, "UBR"), RegValue::dword(4602));
  // "Properties" sits beside the numbered adapters, so code that walks this key must expect a name
  // that is not a number.
  EXPECT_EQ(host.reg_subkeys(Hive::Hklm, k_net_class),
            (std::vector<std::string>{"0000", "0001", "0002", "0003", "Properties"}));
  EXPECT_EQ(host.reg_read(Hive::Hklm, std::string(k_net_class) + "\\0000", "*RSS"), RegValue::sz("1"));
  EXPECT_EQ(host.reg_read(Hive::Hklm, std::string(k_display_class) + "\\0000", "ProviderName"), RegValue::sz("NVIDIA"));
  EXPECT_EQ(host.service_running("SysMain"), true);
  // False means the service exists but is not running. A missing service answers nothing, which
  // would not compare equal to false.
  EXPECT_EQ(host.service_running("WerSvc"), false);
  EXPECT_EQ(host.task_enabled("\\Microsoft\\Windows\\Autochk\\Proxy"), true);
  EXPECT_EQ(host.process_ids("discord.exe"), (std::vector<std::uint32_t>{8816, 9012}));
  // One subkey per logical processor, in step with the 16 in cpu_info above. The registry fallback
  // of cpu_info still gives that 16 when WMI has no answer.
  EXPECT_EQ(host.reg_subkeys(Hive::Hklm, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor").size(), 16u);
}

TEST(SimMachines, LaptopFacts) {
  SimHost host = SimHost::laptop();
  EXPECT_TRUE(host.has_battery());
  EXPECT_EQ(host.total_memory_mb(), 16069u);
  EXPECT_EQ(host.cpu_info()->vendor, CpuVendor::Intel);
  // The laptop has a single scheme, so a test that needs a second one to switch to has to add it
  // or use the desktop.
  EXPECT_EQ(host.power_schemes(), (std::vector<PowerScheme>{{k_balanced, "Balanced"}}));
}

TEST(SimMachines, EmbeddedMachinesSurviveTheirJson) {
  for (const SimHost& host : {SimHost::desktop(), SimHost::laptop()}) {
    const std::optional<SimHost> again = SimHost::from_json(host.to_json());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->state(), host.state());
    // State equality ignores the serial for duplicated schemes. Comparing the JSON text as well
    // covers what equality leaves out.
    EXPECT_EQ(again->to_json(), host.to_json());
  }
}

TEST(SimMachineJson, RawRegistryTypesRoundTrip) {
  SimHost host;
  // Lengths are given explicitly because the bytes contain NULs, at which a plain literal would
  // end. Several rows do not fit their type, such as a REG_DWORD of two bytes or a REG_SZ of
  // three, and 99 is no named type. They must come back byte for byte, so the JSON may not tidy or
  // reject them.
  const std::pair<std::uint32_t, std::string> raws[] = {
      {k_reg_qword, std::string("\x01\0\0\0\0\0\0\x80", 8)},
      {k_reg_multi_sz, std::string("a\0\0\0b\0\0\0\0\0", 10)},
      {k_reg_multi_sz, std::string("a\0\0\0", 4)},
      {k_reg_expand_sz, std::string("%\0x\0%\0\0\0", 8)},
      {k_reg_dword_big_endian, std::string("\0\0\x01\0", 4)},
      {k_reg_dword, std::string("\x01\x02", 2)},
      {k_reg_sz, std::string("a\0b", 3)},
      {k_reg_sz, std::string("\0\xD8\0\0", 4)},
      {k_reg_binary, std::string("\xff\0", 2)},
      {99, std::string("zz")},
      {k_reg_none, std::string()},
  };
  for (std::size_t i = 0; i < std::size(raws); ++i) {
    // Values are named v0, v1 and so on after their row, so the index printed on a failure leads
    // straight to it.
    host.set_reg_raw(Hive::Hkcu, "Raw", numbered("v", i), raws[i].first, raws[i].second);
  }
  const std::optional<SimHost> again = SimHost::from_json(host.to_json());
  ASSERT_TRUE(again) << host.to_json();
  for (std::size_t i = 0; i < std::size(raws); ++i) {
    EXPECT_EQ(again->reg_raw(Hive::Hkcu, "Raw", numbered("v", i)), (RegData{raws[i].first, raws[i].second})) << i;
  }
  EXPECT_EQ(again->state(), host.state());
}

TEST(SimMachineJson, FriendlyValueForms) {
  // A bare string becomes REG_SZ and a bare number REG_DWORD. Other types need an object whose
  // "type" is a name or a number, with the content as value, text, strings or hex. Lookups below
  // use other spellings of "K" and "s" to show that parsed names ignore case too.
  std::optional<SimHost> host = SimHost::from_json(R"({"registry": {"HKCU": {
      "K": {"s": "متن", "d": 7, "q": {"type": "qword", "value": 5},
            "m": {"type": "multi_sz", "strings": ["a", "b"]},
            "e": {"type": "expand_sz", "text": "%TEMP%"},
            "b": {"type": "dword_big_endian", "value": 256},
            "h": {"type": 3, "hex": "00ff"}},
      "Empty\\Leaf": {}}}})");
  ASSERT_TRUE(host);
  SimHost h = *host;
  EXPECT_EQ(h.reg_read(Hive::Hkcu, "k", "S"), RegValue::sz("متن"));
  EXPECT_EQ(h.reg_read(Hive::Hkcu, "K", "d"), RegValue::dword(7));
  // reg_read has no decoded form for a REG_QWORD and answers nothing, although the value exists.
  // reg_raw shows it was stored: 5 as eight little-endian bytes.
  EXPECT_EQ(h.reg_read(Hive::Hkcu, "K", "q"), std::nullopt);
  EXPECT_EQ(h.reg_raw(Hive::Hkcu, "K", "q"), (RegData{k_reg_qword, std::string("\x05\0\0\0\0\0\0\0", 8)}));
  // The strings of a REG_MULTI_SZ are joined by a newline, so "a" and "b" read as "a\nb".
  EXPECT_EQ(h.reg_read(Hive::Hkcu, "K", "m"), RegValue::sz("a\nb"));
  // The text comes back with %TEMP% in place; reading does not expand variables.
  EXPECT_EQ(h.reg_read(Hive::Hkcu, "K", "e"), RegValue::sz("%TEMP%"));
  // "value" is the number itself, not its stored byte order, so 256 reads back as 256.
  EXPECT_EQ(h.reg_read(Hive::Hkcu, "K", "b"), RegValue::dword(256));
  EXPECT_EQ(h.reg_read(Hive::Hkcu, "K", "h"), std::nullopt);
  // A path with no values still creates its key and the parents on the way, here "Empty" and then
  // "Leaf".
  EXPECT_TRUE(h.reg_key_exists(Hive::Hkcu, "empty\\leaf"));
  EXPECT_EQ(h.reg_subkeys(Hive::Hkcu, ""), (std::vector<std::string>{"Empty", "K"}));
}

TEST(SimMachineJson, RefusesBadDescriptions) {
  // One flaw is enough to refuse the whole text. For example, 4294967296 is one past the largest
  // DWORD, and "A\\\\B" decodes to two backslashes with an empty component between them. Services
  // "A" and "a" count as the same name twice. Keys "A" and "a" would merge, but their values "v"
  // and "V" then collide.
  const char* bad[] = {
      "",
      "\xEF\xBB\xBF{}",
      "{} x",
      "[]",
      R"({"elevated": 1})",
      R"({"elevated": true, "elevated": false})",
      R"({"unknown": 1})",
      R"({"services": [{"name": "A", "state": "runing"}]})",
      R"({"services": [{"name": "A"}, {"name": "a"}]})",
      R"({"services": [{"state": "running"}]})",
      R"({"tasks": [{"path": "\\T", "enabled": "yes"}]})",
      R"({"power": {"schemes": [{"guid": "{381b4222-f694-41f0-9685-ff5bb260df2e}"}]}})",
      R"({"power": {"active": "nope"}})",
      R"({"processes": [{"pid": -1, "exe": "a.exe"}]})",
      R"({"processes": [{"pid": 1, "exe": "a.exe"}, {"pid": 1, "exe": "b.exe"}]})",
      R"({"processes": [{"pid": 1, "exe": "a.exe", "priority": "urgent"}]})",
      R"({"disks": [{"name": "d", "media": "ssd"}]})",
      R"({"cpu": {"cores": 1.5}})",
      R"({"registry": {"HKCR": {}}})",
      R"({"registry": {"HKCU": {"A\\\\B": {}}}})",
      R"({"registry": {"HKCU": {"A\\": {}}}})",
      R"({"registry": {"HKCU": {"A": {"v": 4294967296}}}})",
      R"({"registry": {"HKCU": {"A": {"v": -1}}}})",
      R"({"registry": {"HKCU": {"A": {"v": true}}}})",
      R"({"registry": {"HKCU": {"A": {"v": 1, "V": 2}}}})",
      R"({"registry": {"HKCU": {"A": {"v": 1}, "a": {"V": 2}}}})",
      R"({"registry": {"HKCU": {"A": {"v": {"type": "qword"}}}}})",
      R"({"registry": {"HKCU": {"A": {"v": {"type": "word", "hex": ""}}}}})",
      R"({"registry": {"HKCU": {"A": {"v": {"type": "binary", "hex": "abc"}}}}})",
      R"({"registry": {"HKCU": {"A": {"v": {"type": "binary", "hex": "zz"}}}}})",
      R"({"registry": {"HKCU": {"A": {"v": {"type": "dword", "text": "x"}}}}})",
      R"({"registry": {"HKCU": {"A": {"v": {"type": "sz", "text": "x", "hex": ""}}}}})",
      R"({"hid": [{"product": "no path"}]})",
      R"({"hid": [{"path": "x", "vendor_id": "B05"}]})",
      R"({"hid": [{"path": "x", "usage_page": 89}]})",
      R"({"hid": [{"path": "x", "input_report_length": 65536}]})",
      R"({"hid": [{"path": "x", "controller": {"argb": 256}}]})",
      R"({"hid": [{"path": "x", "controller": {"quiet": true}}]})",
      R"({"smbios": "abc"})",
      R"({"data_protection_key": "00"})",
      R"({"data_protection_key": "0000000000000000000000000000000000000000000000000000000000000ABC"})",
  };
  for (const char* text : bad) {
    // Both ways in must refuse the same texts, whether the caller gets a bare nothing or a reason.
    EXPECT_FALSE(SimHost::from_json(text)) << text;
    EXPECT_FALSE(parse_machine(text).ok()) << text;
  }
  // The message gives the place by member name and index, counted from 0, so a misspelt member can
  // be found in a long description.
  EXPECT_EQ(parse_machine(R"({"services": [{"name": "A", "stat": "running"}]})").error(),
            "machine.services[0]: unknown member \"stat\"");
  // An empty object is a valid machine, so the texts above are not refused merely for leaving out
  // other top-level members.
  EXPECT_TRUE(SimHost::from_json("{}"));
}

TEST(SimHostRegistry, CaseInsensitiveCaseKeeping) {
  SimHost host;
  ASSERT_TRUE(host.reg_write(Hive::Hkcu, "Software\\Tarvex", "Value", RegValue::dword(1)));
  // Finds the key and value made by the first write. It replaces the data, 1 with 2, but leaves
  // the spelling alone, as the checks below show.
  ASSERT_TRUE(host.reg_write(Hive::Hkcu, "SOFTWARE\\tarvex", "VALUE", RegValue::dword(2)));
  EXPECT_EQ(host.reg_read(Hive::Hkcu, "software\\TARVEX", "value"), RegValue::dword(2));
  EXPECT_EQ(host.reg_subkeys(Hive::Hkcu, ""), (std::vector<std::string>{"Software"}));
  EXPECT_EQ(host.reg_subkeys(Hive::Hkcu, "software"), (std::vector<std::string>{"Tarvex"}));
  // The entry is found under "value", while its `name` keeps the spelling of the first write. Code
  // that shows names has to take them from there.
  EXPECT_EQ(host.machine().hkcu.subkeys[0].subkeys[0].values.at("value").name, "Value");
  // The hives are separate trees: a write to HKCU must not appear in HKLM.
  EXPECT_EQ(host.reg_read(Hive::Hklm, "Software\\Tarvex", "Value"), std::nullopt);
  // A leading, trailing or doubled backslash leaves an empty component. Such paths fail for reads
  // as well as writes, and are not quietly normalised to "Software\\Tarvex".
  for (const char* path : {"\\Software", "Software\\", "Software\\\\Tarvex"}) {
    EXPECT_FALSE(host.reg_write(Hive::Hkcu, path, "x", RegValue::dword(1))) << path;
    EXPECT_EQ(host.reg_read(Hive::Hkcu, path, "Value"), std::nullopt) << path;
  }
}

TEST(SimHostRegistry, SubkeysEnumerateInCaseInsensitiveOrder) {
  SimHost host;
  for (const char* name : {"b", "A", "0001", "Properties", "0000", "c"}) host.create_reg_key(Hive::Hklm, std::string("K\\") + name);
  // Plain byte order would put "Properties" before "b" and "c", because upper-case letters come
  // first. Ignoring case puts it last.
  EXPECT_EQ(host.reg_subkeys(Hive::Hklm, "K"), (std::vector<std::string>{"0000", "0001", "A", "b", "c", "Properties"}));
  // Removal ignores case as well: "k\\a" takes away the key created as "K\\A".
  host.remove_reg_key(Hive::Hklm, "k\\a");
  EXPECT_FALSE(host.reg_key_exists(Hive::Hklm, "K\\A"));
}

// A machine file names keys in any order and case; they read merged and in
// the order Windows enumerates them, and repeats differing only in case are
// refused in every list.
TEST(SimHostRegistry, AMachineFileReadsKeysMergedAndInOrder) {
  // "k\\b\\x" creates "b" on its way to "x", before "K\\B" is read. The later entry adds W to that
  // same key, which keeps the spelling "b". The children arrive as c, b, A and must enumerate as
  // A, b, c.
  std::optional<SimHost> host = SimHost::from_json(
      R"({"registry":{"HKLM":{"K\\c":{},"k\\b\\x":{"V":1},"K\\A":{},"K\\B":{"W":2},"K":{}}}})");
  ASSERT_TRUE(host);
  EXPECT_EQ(host->reg_subkeys(Hive::Hklm, ""), (std::vector<std::string>{"K"}));
  EXPECT_EQ(host->reg_subkeys(Hive::Hklm, "K"), (std::vector<std::string>{"A", "b", "c"}));
  EXPECT_EQ(host->reg_subkeys(Hive::Hklm, "K\\B"), (std::vector<std::string>{"x"}));
  EXPECT_EQ(host->reg_read(Hive::Hklm, "K\\B", "w"), RegValue::dword(2));
  EXPECT_EQ(host->reg_read(Hive::Hklm, "K\\b\\X", "v"), RegValue::dword(1));
  // Services and tasks clash by name or path regardless of case. Processes clash by pid, so two
  // different exe names do not save the last text.
  for (const char* repeated : {R"({"services":[{"name":"Spooler"},{"name":"SPOOLER"}]})",
                               R"({"tasks":[{"path":"\\A\\b"},{"path":"\\a\\B"}]})",
                               R"({"processes":[{"pid":7,"exe":"a.exe"},{"pid":7,"exe":"b.exe"}]})"}) {
    EXPECT_FALSE(SimHost::from_json(repeated)) << repeated;
  }
}

TEST(SimHostRegistry, CpuInfoFallsBackToRegistryWithoutWmi) {
  SimHost host = SimHost::desktop();
  host.set_cpu(std::nullopt);
  // The registry supplies the name, the vendor and the count of logical processors, but no count
  // of cores, so that one is nothing.
  EXPECT_EQ(host.cpu_info(), (CpuInfo{"AMD Ryzen 7 7800X3D 8-Core Processor", std::nullopt, 16, CpuVendor::Amd}));
  // A SimCpu that is present but default still gives an answer, without a core count. This differs
  // from nullopt, which makes the WMI way fail altogether.
  host.set_cpu(SimCpu{});
  EXPECT_EQ(host.cpu_info()->cores, std::nullopt);
  // Removing the top key takes the CentralProcessor keys below it. With a default SimCpu as well,
  // neither source has anything to offer and the answer is nothing.
  host.remove_reg_key(Hive::Hklm, "HARDWARE");
  EXPECT_EQ(host.cpu_info(), std::nullopt);
}

TEST(SimHostServices, StartAndStopByStateAndOutcome) {
  // Start and stop are tried separately, each from `state`. `after_stop` is therefore the result
  // of stopping the initial state, not of stopping after the start.
  struct Row {
    SimServiceState state;
    SimStartOutcome on_start;
    SimStopOutcome on_stop;
    // In each row the start answers true exactly when the service ends up Running, and the stop
    // exactly when it ends up Stopped. New rows should keep to this.
    bool start_answer;
    SimServiceState after_start;
    bool stop_answer;
    SimServiceState after_stop;
  };
  using S = SimServiceState;
  // Starting a running service or stopping a stopped one succeeds without a change. A start during
  // StopPending depends on `on_stop`: with Stops the pending stop settles first and the start then
  // runs, while with Hangs the service stays StopPending and the start fails. StartPending refuses
  // both calls, and Paused can be stopped but not started.
  const Row rows[] = {
      {S::Stopped, SimStartOutcome::Runs, SimStopOutcome::Stops, true, S::Running, true, S::Stopped},
      {S::Running, SimStartOutcome::Runs, SimStopOutcome::Stops, true, S::Running, true, S::Stopped},
      {S::Stopped, SimStartOutcome::StopsAgain, SimStopOutcome::Stops, false, S::Stopped, true, S::Stopped},
      {S::Stopped, SimStartOutcome::Hangs, SimStopOutcome::Stops, false, S::StartPending, true, S::Stopped},
      {S::Stopped, SimStartOutcome::Refuses, SimStopOutcome::Stops, false, S::Stopped, true, S::Stopped},
      {S::Running, SimStartOutcome::Runs, SimStopOutcome::Hangs, true, S::Running, false, S::StopPending},
      {S::Running, SimStartOutcome::Runs, SimStopOutcome::Refuses, true, S::Running, false, S::Running},
      {S::StopPending, SimStartOutcome::Runs, SimStopOutcome::Stops, true, S::Running, false, S::StopPending},
      {S::StopPending, SimStartOutcome::Runs, SimStopOutcome::Hangs, false, S::StopPending, false, S::StopPending},
      {S::StartPending, SimStartOutcome::Runs, SimStopOutcome::Stops, false, S::StartPending, false, S::StartPending},
      {S::Paused, SimStartOutcome::Runs, SimStopOutcome::Stops, false, S::Paused, true, S::Stopped},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SimHost start_host;
    start_host.add_service(SimService{"Svc", row.state, row.on_start, row.on_stop});
    // Copied before the start, so the stop below meets the row's initial state and not the result
    // of the start.
    SimHost stop_host = start_host;
    EXPECT_EQ(start_host.start_service("svc"), row.start_answer) << i;
    EXPECT_EQ(start_host.service("Svc")->state, row.after_start) << i;
    EXPECT_EQ(stop_host.stop_service("SVC"), row.stop_answer) << i;
    EXPECT_EQ(stop_host.service("Svc")->state, row.after_stop) << i;
    // Pending and paused services exist but are not running, so they answer false and not nothing.
    EXPECT_EQ(start_host.service_running("Svc"), row.after_start == S::Running) << i;
  }
  SimHost host;
  // A missing service has no state to report, so the query answers nothing, whereas start and stop
  // answer false.
  EXPECT_EQ(host.service_running("NoSuchService"), std::nullopt);
  EXPECT_FALSE(host.stop_service("NoSuchService"));
  EXPECT_FALSE(host.start_service("NoSuchService"));
}

TEST(SimHostPower, DuplicateRenameDelete) {
  SimHost host = SimHost::desktop();
  const std::optional<std::string> copy = host.duplicate_power_scheme(k_high);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(parse_guid(*copy));
  EXPECT_NE(*copy, k_high);
  // Duplicates are numbered by a serial kept in the machine, so two copies of one source get
  // different GUIDs.
  const std::optional<std::string> second = host.duplicate_power_scheme(k_high);
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *copy);
  // A copy takes its source's name and joins the end of the list.
  EXPECT_EQ(host.power_schemes().back(), (PowerScheme{*second, "High performance"}));
  EXPECT_TRUE(host.rename_power_scheme(*copy, "Tarvex Gaming"));
  EXPECT_TRUE(host.set_active_power_scheme(*copy));
  // The active scheme cannot be deleted. The test switches back to Balanced first, after which the
  // same delete succeeds.
  EXPECT_FALSE(host.delete_power_scheme(*copy));
  // Surrounding spaces and upper case are accepted, and the active scheme is then answered in its
  // lower-case form. Braces are not accepted, as the check below shows.
  EXPECT_TRUE(host.set_active_power_scheme(std::string(" ") + "381B4222-F694-41F0-9685-FF5BB260DF2E "));
  EXPECT_EQ(host.active_power_scheme(), k_balanced);
  EXPECT_FALSE(host.set_active_power_scheme("{381b4222-f694-41f0-9685-ff5bb260df2e}"));
  EXPECT_TRUE(host.delete_power_scheme(*copy));
  // The scheme is gone after the first delete, so deleting, renaming and activating it all fail
  // from here on.
  EXPECT_FALSE(host.delete_power_scheme(*copy));
  EXPECT_FALSE(host.rename_power_scheme(*copy, "x"));
  EXPECT_FALSE(host.set_active_power_scheme(*copy));
  // Text that is no GUID and a well-formed GUID with no scheme behind it give the same answer.
  EXPECT_EQ(host.duplicate_power_scheme("not a guid"), std::nullopt);
  EXPECT_EQ(host.duplicate_power_scheme(*copy), std::nullopt);

  host.add_power_scheme("11111111-2222-3333-4444-555555555555", std::nullopt);
  // A scheme without a name is listed with an empty one. It also comes last despite its low GUID,
  // so the list is not sorted by GUID.
  EXPECT_EQ(host.power_schemes().back(), (PowerScheme{"11111111-2222-3333-4444-555555555555", ""}));
}

TEST(SimHostProcesses, LookupPriorityAffinity) {
  SimHost host = SimHost::desktop();
  // Added with the higher pid first, yet process_ids below answers them in ascending order. The
  // exe names differ in case and both match.
  host.add_process(SimProcess{30000, "Game.EXE", PriorityClass::Normal, 0, false});
  host.add_process(SimProcess{20000, "game.exe", PriorityClass::AboveNormal, 0, false});
  EXPECT_EQ(host.process_ids("GAME.exe"), (std::vector<std::uint32_t>{20000, 30000}));
  // The whole exe name has to match; leaving out ".exe" finds nothing.
  EXPECT_EQ(host.process_ids("game"), std::vector<std::uint32_t>{});
  // Affinity 0 stands for all processors when a process is added, and 16 of them read back as the
  // mask 0xFFFF.
  EXPECT_EQ(host.process_affinity(20000), 0xFFFFu);
  EXPECT_TRUE(host.set_process_affinity(20000, 0xFFu));
  // Zero is shorthand only in SimProcess. As a requested mask it names no processor and is
  // refused.
  EXPECT_FALSE(host.set_process_affinity(20000, 0));
  // 0x10000 is bit 16, one past the last of processors 0 to 15. The check below shows that refused
  // masks leave 0xFF in place.
  EXPECT_FALSE(host.set_process_affinity(20000, 0x10000u));
  EXPECT_EQ(host.process_affinity(20000), 0xFFu);
  EXPECT_TRUE(host.set_process_priority(20000, PriorityClass::High));
  EXPECT_EQ(host.process_priority(20000), PriorityClass::High);
  // Pid 4 is alive, yet its priority and affinity cannot be read or set, even when elevated.
  // Callers must not take an empty priority to mean that the process has ended.
  EXPECT_TRUE(host.process_alive(4));
  EXPECT_EQ(host.process_priority(4), std::nullopt);
  EXPECT_EQ(host.process_affinity(4), std::nullopt);
  EXPECT_FALSE(host.set_process_priority(4, PriorityClass::High));
  host.remove_process(20000);
  EXPECT_FALSE(host.process_alive(20000));
  EXPECT_EQ(host.process_priority(20000), std::nullopt);
  const std::vector<std::string> names = host.running_process_names();
  EXPECT_EQ(names.front(), "System");
  // The name keeps the spelling it was added with, although lookups ignore case.
  EXPECT_EQ(names.back(), "Game.EXE");
}

TEST(SimHostProcesses, IdentityTellsAReusedPidApart) {
  SimHost host = SimHost::desktop();
  EXPECT_EQ(host.windows_folder(), "C:\\Windows");
  EXPECT_EQ(host.process_identity(7340),
            (ProcessIdentity{"C:\\Program Files (x86)\\Steam\\steam.exe", 133790113100000000u}));
  // An alive process can lack an identity, so nothing here does not prove that the pid is free.
  EXPECT_EQ(host.process_identity(4), std::nullopt) << "System has no image path";
  EXPECT_EQ(host.process_identity(31337), std::nullopt);

  SimProcess game;
  // The pid of steam.exe is reused on purpose. add_process replaces the old entry, and both image
  // and creation time change, so a caller that kept the earlier identity can see it is a different
  // process.
  game.pid = 7340;
  game.exe = "game.exe";
  game.image = "D:\\Games\\game.exe";
  game.created = 133790999000000000u;
  host.add_process(game);
  EXPECT_EQ(host.process_identity(7340), (ProcessIdentity{"D:\\Games\\game.exe", 133790999000000000u}));

  // Image and creation time have to survive the JSON, or a reopened machine could no longer tell
  // the two processes apart.
  const std::optional<SimHost> round = SimHost::from_json(host.to_json());
  ASSERT_TRUE(round);
  EXPECT_EQ(round->state(), host.state());
  EXPECT_EQ(SimHost::from_json(R"({"windows_folder": "E:\\WINNT"})")->windows_folder(), "E:\\WINNT");
}

TEST(SimHostProcesses, NotElevatedChangesTheUsersOwnProcessesOnly) {
  SimHost host = SimHost::desktop();
  host.set_elevated(false);
  SimProcess game;
  game.pid = 20000;
  game.exe = "game.exe";
  game.user = true;
  // The helpers bypass elevation, so a process can still be arranged after elevation was taken
  // away.
  host.add_process(game);
  EXPECT_TRUE(host.set_process_priority(20000, PriorityClass::AboveNormal));
  EXPECT_TRUE(host.set_process_affinity(20000, 0x3));
  // Pid 7340 is neither the host's own process nor marked as the user's, so the call that worked
  // for 20000 is refused here.
  EXPECT_FALSE(host.set_process_priority(7340, PriorityClass::AboveNormal));
  EXPECT_EQ(host.process(20000)->priority, PriorityClass::AboveNormal);
}

// Each row: one Host call on the desktop, and what it answers when elevated
// and when not. Only the rows the non-elevated mode refuses change.
struct ElevationRow {
  const char* what;
  // Reduces a call's answer to one bool. Rows that read compare with the expected value inside the
  // lambda, so true there means the read still gives the right answer.
  std::function<bool(SimHost&)> call;
  bool elevated;
  bool not_elevated;
};

TEST(SimHostElevation, NotElevatedRefusesExactlyTheWritesOfOthers) {
  const char* task = "\\Microsoft\\Windows\\Autochk\\Proxy";
  // The rows come in contrasting pairs: HKCU against HKLM, reads against writes, process 6012
  // against 7340. Duplicating and activating power schemes needs no elevation, so those rows
  // answer true on both hosts.
  const ElevationRow rows[] = {
      {"hkcu write", [](SimHost& h) { return h.reg_write(Hive::Hkcu, "S\\K", "v", RegValue::dword(1)); }, true, true},
      {"hklm write", [](SimHost& h) { return h.reg_write(Hive::Hklm, "S\\K", "v", RegValue::dword(1)); }, true, false},
      {"hkcu delete", [](SimHost& h) { return h.reg_delete_value(Hive::Hkcu, "Control Panel\\Mouse", "MouseSpeed"); }, true, true},
      {"hklm delete", [](SimHost& h) { return h.reg_delete_value(Hive::Hklm, "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers", "HwSchMode"); }, true, false},
      {"hklm read", [](SimHost& h) { return h.reg_read(Hive::Hklm, "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers", "HwSchMode").has_value(); }, true, true},
      {"stop", [](SimHost& h) { return h.stop_service("SysMain"); }, true, false},
      {"start", [](SimHost& h) { return h.start_service("WerSvc"); }, true, false},
      {"query service", [](SimHost& h) { return h.service_running("SysMain") == true; }, true, true},
      {"disable task", [task](SimHost& h) { return h.set_task_enabled(task, false); }, true, false},
      {"query task", [task](SimHost& h) { return h.task_enabled(task) == true; }, true, true},
      {"other priority", [](SimHost& h) { return h.set_process_priority(7340, PriorityClass::High); }, true, false},
      {"other affinity", [](SimHost& h) { return h.set_process_affinity(7340, 1); }, true, false},
      {"own priority", [](SimHost& h) { return h.set_process_priority(6012, PriorityClass::High); }, true, true},
      {"own affinity", [](SimHost& h) { return h.set_process_affinity(6012, 1); }, true, true},
      {"read priority", [](SimHost& h) { return h.process_priority(7340) == PriorityClass::Normal; }, true, true},
      {"power", [](SimHost& h) { return h.duplicate_power_scheme(k_balanced).has_value(); }, true, true},
      {"activate", [](SimHost& h) { return h.set_active_power_scheme(k_high); }, true, true},
  };
  for (const ElevationRow& row : rows) {
    // Fresh hosts for each row keep one row's change, such as a stopped service, from altering the
    // next row's answer.
    SimHost elevated = SimHost::desktop();
    SimHost limited = SimHost::desktop();
    limited.set_elevated(false);
    // Taken after set_elevated because elevation is part of the state being compared.
    const MachineState before = limited.state();
    EXPECT_EQ(row.call(elevated), row.elevated) << row.what;
    EXPECT_EQ(row.call(limited), row.not_elevated) << row.what;
    // Allowed calls may change the machine, so just the refused ones are held to the earlier
    // state.
    if (!row.not_elevated) {
      EXPECT_EQ(limited.state(), before) << row.what;
    }
  }
  SimHost limited = SimHost::desktop();
  limited.set_elevated(false);
  EXPECT_FALSE(limited.is_elevated());
  // An elevated delete in a missing key creates that key. A refused one must not, which the next
  // check confirms.
  EXPECT_FALSE(limited.reg_delete_value(Hive::Hklm, "SOFTWARE\\Missing", "v"));
  EXPECT_FALSE(limited.reg_key_exists(Hive::Hklm, "SOFTWARE\\Missing"));
}

struct FailureRow {
  const char* operation;
  // The sense is inverted: true means that the operation gave its failure value, such as false,
  // nothing or an empty list.
  std::function<bool(SimHost&)> answers_failure;
};

TEST(SimHostFailures, EveryOperationCanFail) {
  const char* task = "\\Microsoft\\Windows\\Autochk\\Proxy";
  // Arguments are chosen so that a healthy desktop succeeds. The desktop has no battery, and false
  // would look like a failure, so the has_battery row first sets one. The scheme to delete is
  // k_high, because the active Balanced could not be deleted anyway.
  const FailureRow rows[] = {
      {"is_elevated", [](SimHost& h) { return !h.is_elevated(); }},
      {"reg_read", [](SimHost& h) { return !h.reg_read(Hive::Hkcu, "Control Panel\\Mouse", "MouseSpeed"); }},
      {"reg_write", [](SimHost& h) { return !h.reg_write(Hive::Hkcu, "New", "v", RegValue::dword(1)); }},
      {"reg_delete_value", [](SimHost& h) { return !h.reg_delete_value(Hive::Hkcu, "Control Panel\\Mouse", "MouseSpeed"); }},
      {"reg_subkeys", [](SimHost& h) { return h.reg_subkeys(Hive::Hklm, k_net_class).empty(); }},
      {"physical_disks", [](SimHost& h) { return h.physical_disks().empty(); }},
      {"active_power_scheme", [](SimHost& h) { return !h.active_power_scheme(); }},
      {"set_active_power_scheme", [](SimHost& h) { return !h.set_active_power_scheme(k_high); }},
      {"power_schemes", [](SimHost& h) { return h.power_schemes().empty(); }},
      {"duplicate_power_scheme", [](SimHost& h) { return !h.duplicate_power_scheme(k_high); }},
      {"rename_power_scheme", [](SimHost& h) { return !h.rename_power_scheme(k_high, "x"); }},
      {"delete_power_scheme", [](SimHost& h) { return !h.delete_power_scheme(k_high); }},
      {"has_battery", [](SimHost& h) { h.set_battery(true); return !h.has_battery(); }},
      {"service_running", [](SimHost& h) { return !h.service_running("SysMain"); }},
      {"stop_service", [](SimHost& h) { return !h.stop_service("SysMain"); }},
      {"start_service", [](SimHost& h) { return !h.start_service("WerSvc"); }},
      {"task_enabled", [task](SimHost& h) { return !h.task_enabled(task); }},
      {"set_task_enabled", [task](SimHost& h) { return !h.set_task_enabled(task, false); }},
      {"process_ids", [](SimHost& h) { return h.process_ids("steam.exe").empty(); }},
      {"process_alive", [](SimHost& h) { return !h.process_alive(7340); }},
      {"process_affinity", [](SimHost& h) { return !h.process_affinity(7340); }},
      {"set_process_affinity", [](SimHost& h) { return !h.set_process_affinity(7340, 1); }},
      {"process_priority", [](SimHost& h) { return !h.process_priority(7340); }},
      {"set_process_priority", [](SimHost& h) { return !h.set_process_priority(7340, PriorityClass::High); }},
      {"cpu_info", [](SimHost& h) { return !h.cpu_info(); }},
      {"total_memory_mb", [](SimHost& h) { return !h.total_memory_mb(); }},
      {"running_process_names", [](SimHost& h) { return h.running_process_names().empty(); }},
      {"process_identity", [](SimHost& h) { return !h.process_identity(7340); }},
      {"windows_folder", [](SimHost& h) { return !h.windows_folder(); }},
  };
  for (const FailureRow& row : rows) {
    // Proves that the row can tell success from failure; a call that fails on any host would
    // otherwise pass unnoticed below.
    SimHost healthy = SimHost::desktop();
    EXPECT_FALSE(row.answers_failure(healthy)) << row.operation << " fails without being asked to";
    // A new host is needed, since the healthy run may already have deleted or stopped what the row
    // works on.
    SimHost host = SimHost::desktop();
    host.set_failing(row.operation, true);
    const MachineState before = host.state();
    EXPECT_TRUE(row.answers_failure(host)) << row.operation;
    // The has_battery row changes the battery inside its own lambda, so its state differs for a
    // reason other than the operation.
    if (std::string_view(row.operation) != "has_battery") {
      EXPECT_EQ(host.state(), before) << row.operation;
    }
    host.set_failing(row.operation, false);
    // Failing is switched on and off again before the call, to show that nothing of the injected
    // failure lingers.
    SimHost recovered = SimHost::desktop();
    recovered.set_failing(row.operation, true);
    recovered.set_failing(row.operation, false);
    EXPECT_FALSE(row.answers_failure(recovered)) << row.operation;
  }
}

TEST(SimHostState, ComparesWholeMachinesAndShowsTheDifference) {
  SimHost host = SimHost::desktop();
  const MachineState before = host.state();
  const auto copy = host.duplicate_power_scheme(k_balanced);
  ASSERT_TRUE(copy);
  ASSERT_TRUE(host.reg_write(Hive::Hklm, "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers", "HwSchMode", RegValue::dword(2)));
  ASSERT_TRUE(host.stop_service("SysMain"));
  EXPECT_NE(host.state(), before);
  const std::string difference = state_difference(before, host.state());
  // A changed value appears twice, its old form after "-" and its new one after "+". This line is
  // the old HwSchMode from `before`.
  EXPECT_NE(difference.find("- HKLM\\SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers | HwSchMode = dword 1"), std::string::npos)
      << difference;
  EXPECT_NE(difference.find("+ service SysMain stopped"), std::string::npos) << difference;
  EXPECT_NE(difference.find("+ power scheme " + *copy), std::string::npos) << difference;

  // Undoes the three changes. The copy was never made active, so it can be deleted at once.
  ASSERT_TRUE(host.delete_power_scheme(*copy));
  ASSERT_TRUE(host.reg_write(Hive::Hklm, "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers", "HwSchMode", RegValue::dword(1)));
  ASSERT_TRUE(host.start_service("SysMain"));
  // Duplicating moved the scheme serial on, and deleting the copy does not take that back. The
  // states still match because equality ignores the serial.
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());

  std::ostringstream printed;
  printed << before;
  EXPECT_NE(printed.str().find("task \\Microsoft\\Windows\\Autochk\\Proxy enabled"), std::string::npos);
}

TEST(SimHostCopies, CopyTakesTheMachineNotTheFile) {
  testing::TempDir dir;
  SimHost bound = SimHost::open_file(dir / "machine.json", SimHost::desktop()).value();
  SimHost copy = bound;
  EXPECT_EQ(copy.file_path(), std::nullopt);
  EXPECT_EQ(copy.state(), bound.state());
  // If the copy had kept the binding, this write would reach the file, which the next line reads
  // back to rule out.
  ASSERT_TRUE(copy.reg_write(Hive::Hkcu, "Copy", "v", RegValue::dword(1)));
  EXPECT_FALSE(SimHost::from_json(testing::read_file(dir / "machine.json"))->reg_key_exists(Hive::Hkcu, "Copy"));
  SimHost moved = std::move(bound);
  EXPECT_EQ(moved.file_path(), dir / "machine.json");
}

TEST(SimHostFile, ChangesSurviveARestart) {
  testing::TempDir dir;
  // The test does not create "sub" itself, so opening has to work when the folder is not there
  // yet.
  const auto path = dir / "sub" / "machine.json";
  // MachineState has no default constructor, so an empty machine holds the place until the inner
  // scope assigns the real state.
  MachineState changed = SimHost().state();
  {
    SimHost host = SimHost::open_file(path, SimHost::desktop()).value();
    EXPECT_EQ(host.state(), SimHost::desktop().state());
    // The fallback is on disk as soon as open_file returns, before any change is made.
    EXPECT_EQ(SimHost::from_json(testing::read_file(path))->state(), SimHost::desktop().state());
    ASSERT_TRUE(host.reg_write(Hive::Hkcu, "Software\\Tarvex", "Persian", RegValue::sz("بازی")));
    ASSERT_TRUE(host.set_task_enabled("\\Microsoft\\Windows\\Autochk\\Proxy", false));
    ASSERT_TRUE(host.stop_service("WSearch"));
    const auto copy = host.duplicate_power_scheme(k_high);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(host.set_active_power_scheme(*copy));
    ASSERT_TRUE(host.set_process_priority(7340, PriorityClass::High));
    // Nothing is saved explicitly before the host goes out of scope, because each change has
    // already rewritten the file.
    changed = host.state();
  }
  // The laptop is passed as fallback so that ignoring the file would show up as the wrong machine.
  SimHost reopened = SimHost::open_file(path, SimHost::laptop()).value();
  EXPECT_EQ(reopened.state(), changed) << state_difference(changed, reopened.state());
  // Checked by itself because state equality skips it. A serial that started over could give a
  // later duplicate the GUID of an existing one.
  EXPECT_EQ(reopened.machine().next_scheme_serial, changed.machine().next_scheme_serial);
}

TEST(SimHostFile, InvalidFileGivesTheFallback) {
  testing::TempDir dir;
  // An empty text, a cut-off one, a member of the wrong type and a leading byte order mark all
  // count as malformed.
  for (const char* content : {"", "{", "{\"elevated\": 3}", "\xEF\xBB\xBF{}"}) {
    testing::write_file(dir / "machine.json", content);
    SimHost host = SimHost::open_file(dir / "machine.json", SimHost::laptop()).value();
    EXPECT_EQ(host.state(), SimHost::laptop().state()) << content;
    // The malformed text has been replaced on disk, so the next open finds a valid machine.
    EXPECT_EQ(SimHost::from_json(testing::read_file(dir / "machine.json"))->state(), SimHost::laptop().state());
  }
}

// The file may hold a valid machine, and with it the key of the stored
// assistant key: a read that fails stops the open and leaves the file alone.
TEST(SimHostFile, AFileThatCannotBeReadAnswersItsErrorAndStaysAsItWas) {
  testing::TempDir dir;
  const auto path = dir / "machine.json";
  // The file holds the desktop while the fallback is the laptop, so an overwrite could not go
  // unseen.
  const std::string held = SimHost::desktop().to_json();
  testing::write_file(path, held);
  {
    // Held just for this inner scope. It has to be released before the file is read back below, or
    // the test's own read would be blocked.
    const testing::HeldFile hold(path, testing::HeldFile::Against::reads);
    const Result<SimHost> host = SimHost::open_file(path, SimHost::laptop());
    ASSERT_FALSE(host);
    EXPECT_NE(host.error().find("machine.json could not be read"), std::string::npos) << host.error();
  }
  EXPECT_EQ(testing::read_file(path), held);
}

// A valid machine padded past the cap is no less the user's machine: the open
// names the file and its cap, and the file stays as it was.
TEST(SimHostFile, AFilePastItsCapAnswersItsCapAndStaysAsItWas) {
  testing::TempDir dir;
  const auto path = dir / "machine.json";
  const std::string valid = SimHost::desktop().to_json();
  // Pads to exactly 4194305 bytes, one past the cap of 4 * 1024 * 1024. Trailing spaces leave the
  // JSON valid, so size is the sole ground for refusal.
  const std::string held = valid + std::string(k_max_machine_file_bytes + 1 - valid.size(), ' ');
  testing::write_file(path, held);
  const Result<SimHost> host = SimHost::open_file(path, SimHost::laptop());
  ASSERT_FALSE(host);
  EXPECT_EQ(host.error(), "machine.json could not be read: larger than 4194304 bytes");
  EXPECT_EQ(testing::read_file(path), held);
}

TEST(SimHostThreads, ConcurrentWritersKeepEveryValue) {
  SimHost host;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop goes on changing it. `host` is captured by
    // reference, which holds because the threads are joined before it goes out of scope.
    threads.emplace_back([&host, t] {
      // Each thread writes to a key of its own while all of them read from T0 and copy the whole
      // machine, so reads and copies overlap with writes that add keys and values.
      for (int i = 0; i < 200; ++i) {
        (void)host.reg_write(Hive::Hkcu, numbered("T", t), numbered("v", i), RegValue::dword(i));
        (void)host.reg_read(Hive::Hkcu, "T0", "v0");
        (void)host.state();
      }
    });
  }
  // Joining first means that the checks below see finished writes. They sample each thread's last
  // value, v199, which must be 199.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(host.reg_read(Hive::Hkcu, numbered("T", t), "v199"), RegValue::dword(199));
}

}  // namespace
}  // namespace tarvex::engine
