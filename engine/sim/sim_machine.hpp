#pragma once

// The data of a simulated Windows machine and its JSON description. SimHost
// owns one of these behind its mutex; tests may build or edit one directly.
//
// JSON form (every member optional; absent means the default shown):
// {
//   "elevated": true,
//   "self_pid": 0,                        // the program's own process
//   "cpu": {"name": "...", "manufacturer": "...", "cores": 8, "logical_processors": 16},
//                                         // what WMI reports; null: WMI fails, the registry way is used
//   "memory_mb": 32768,                   // null: unknown
//   "battery": false,
//   "disks": [{"name": "...", "media": "solid_state" | "hard_disk" | "other"}],
//   "power": {"active": "guid" | null, "schemes": [{"guid": "...", "name": "..." | null}],
//             "next_serial": 1},          // name null: the friendly name cannot be read
//   "services": [{"name": "Spooler", "state": "running",
//                 "start": "runs" | "stops_again" | "hangs" | "refuses",
//                 "stop": "stops" | "hangs" | "refuses"}],
//   "tasks": [{"path": "\\Microsoft\\Windows\\...", "enabled": true}],
//   "windows_folder": "C:\\Windows",
//   "processes": [{"pid": 1200, "exe": "game.exe", "priority": "normal", "affinity": 65535,
//                  "protected": false, "user": false,
//                  "image": "C:\\Games\\game.exe",  // "": the image cannot be read
//                  "created": 0}],                      // 100 ns ticks since 1601
//   "hid": [{"path": "\\\\?\\hid#...", "product": "...", "vendor_id": "0B05", "product_id": "19AF",
//            "usage_page": "FF72", "usage": "00A1", "input_report_length": 65, "output_report_length": 65,
//            "opens": true,             // false: CreateFileW refuses it (access denied)
//            "controller": {"firmware": "...", "argb": 3, "rgb": 1} | {"silent": true}}],
//                                         // the lighting controller's answers to its two queries;
//                                         // silent: it never delivers a reply
//   "smbios": "hex" | null,               // the raw SMBIOS firmware table; null: the call gives nothing
//   "registry": {"HKLM": {"SOFTWARE\\Key": {"Name": "text", "Count": 1,
//                                            "Raw": {"type": "qword", "hex": "0100000000000000"},
//                                            "List": {"type": "multi_sz", "strings": ["a", "b"]},
//                                            "Path": {"type": "expand_sz", "text": "%SystemRoot%"}}},
//                "HKCU": {}},
//   "data_protection_key": "64 hex digits" // the user's data protection key; absent until first used
// }
// A JSON string is REG_SZ and a whole number below 2^32 is REG_DWORD; other
// types are objects with "type" (a name above, or the type code) and "hex"
// (raw data), "text" (sz, expand_sz) or "strings" (multi_sz). Keys listed
// without values exist empty; keys above a listed key exist too.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/tweaks/host/host.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {

struct SimRegEntry {
  std::string name;  // as first written
  RegData data;
  bool operator==(const SimRegEntry&) const = default;
};

// One registry key. Lookups ignore ASCII case; names keep their first case.
struct SimRegKey {
  std::string name;
  std::map<std::string, SimRegEntry> values;  // by ascii_lower(name)
  std::vector<SimRegKey> subkeys;             // ordered by ascii_lower(name), as Windows enumerates
  bool operator==(const SimRegKey&) const = default;

  const SimRegKey* find_subkey(std::string_view name) const;
  SimRegKey* find_subkey(std::string_view name);
  SimRegKey& subkey_or_create(std::string_view name);
  bool remove_subkey(std::string_view name);
};

// Splits a registry path at backslashes. The empty path is the hive's root;
// an empty component (leading, trailing or doubled backslash) is invalid.
std::optional<std::vector<std::string_view>> split_reg_path(std::string_view path);

// SCM states with Windows' numbers.
enum class SimServiceState {
  Stopped = 1,
  StartPending = 2,
  StopPending = 3,
  Running = 4,
  ContinuePending = 5,
  PausePending = 6,
  Paused = 7,
};

// What a start request leads to: the service runs; it starts and stops again
// within the wait; it stays start-pending past the wait; StartService fails.
enum class SimStartOutcome { Runs, StopsAgain, Hangs, Refuses };
// What a stop request leads to: stopped; stuck in stop-pending; ControlService fails.
enum class SimStopOutcome { Stops, Hangs, Refuses };

struct SimService {
  std::string name;
  SimServiceState state = SimServiceState::Stopped;
  SimStartOutcome on_start = SimStartOutcome::Runs;
  SimStopOutcome on_stop = SimStopOutcome::Stops;
  bool operator==(const SimService&) const = default;
};

struct SimTask {
  std::string path;
  bool enabled = true;
  bool operator==(const SimTask&) const = default;
};

struct SimPowerScheme {
  std::string guid;                 // guid_text form
  std::optional<std::string> name;  // nothing: the friendly name cannot be read
  bool operator==(const SimPowerScheme&) const = default;
};

struct SimProcess {
  std::uint32_t pid = 0;
  std::string exe;
  PriorityClass priority = PriorityClass::Normal;
  std::uint64_t affinity = 0;  // 0 on load: every processor of the machine
  bool is_protected = false;   // cannot be opened for query or set information
  bool user = false;           // runs as the signed-in user, unelevated: a program that is not elevated may change it
  std::string image{};         // full path; empty when it cannot be read (as for System)
  std::uint64_t created = 0;   // creation time, 100 ns ticks since 1601
  bool operator==(const SimProcess&) const = default;
};

// The facts Win32_Processor reports.
struct SimCpu {
  std::optional<std::string> name;
  std::optional<std::string> manufacturer;
  std::optional<std::uint64_t> cores;
  std::optional<std::uint64_t> logical_processors;
  bool operator==(const SimCpu&) const = default;
};

// How a simulated lighting controller answers its firmware and configuration
// queries: the name and the channel counts, or nothing at all.
struct SimController {
  bool silent = false;
  std::string firmware;
  std::uint8_t argb = 0;
  std::uint8_t rgb = 0;
  bool operator==(const SimController&) const = default;
};

// One present HID interface. The ids and usages are 16-bit values.
struct SimHidInterface {
  std::string path;
  std::string product;
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::uint16_t usage_page = 0;
  std::uint16_t usage = 0;
  std::uint16_t input_report_length = 0;
  std::uint16_t output_report_length = 0;
  bool opens = true;
  std::optional<SimController> controller;  // nothing: reports go nowhere
  bool operator==(const SimHidInterface&) const = default;
};

struct SimMachine {
  bool elevated = true;
  std::uint32_t self_pid = 0;
  std::optional<SimCpu> cpu;
  std::optional<std::uint64_t> memory_mb;
  bool battery = false;
  std::vector<DiskInfo> disks;
  std::vector<SimPowerScheme> power_schemes;
  std::optional<std::string> active_scheme;
  std::uint64_t next_scheme_serial = 1;  // numbers the GUIDs of duplicated schemes
  std::vector<SimService> services;
  std::vector<SimTask> tasks;
  std::string windows_folder = "C:\\Windows";
  std::vector<SimProcess> processes;  // ascending by pid
  std::vector<SimHidInterface> hid;    // in enumeration order
  std::optional<std::string> smbios;  // raw bytes
  SimRegKey hkcu;
  SimRegKey hklm;
  // Stands in for the user's data protection secret (AES-256 key, hex); empty
  // until the first value is protected.
  std::string data_protection_key;
  bool operator==(const SimMachine&) const = default;

  SimRegKey& root(Hive hive) { return hive == Hive::Hkcu ? hkcu : hklm; }
  const SimRegKey& root(Hive hive) const { return hive == Hive::Hkcu ? hkcu : hklm; }

  // Key lookups through split_reg_path; nullptr when missing or invalid.
  const SimRegKey* find_key(Hive hive, std::string_view path) const;
  SimRegKey* find_key(Hive hive, std::string_view path);
  SimRegKey* create_key(Hive hive, std::string_view path);

  SimService* find_service(std::string_view name);
  SimTask* find_task(std::string_view path);
  SimPowerScheme* find_scheme(std::string_view guid_text);
  SimProcess* find_process(std::uint32_t pid);
};

// The description above, or the first fault found ("machine.services[2]:
// unknown member \"stat\"").
Result<SimMachine> parse_machine(std::string_view text);
// The description above; nothing when the text is not a valid machine.
std::optional<SimMachine> machine_from_json(std::string_view text);
// Indented JSON that machine_from_json reads back to an equal machine.
std::string machine_to_json(const SimMachine& machine);
// One self-contained line per fact ("HKLM\\SOFTWARE\\Key | Name = dword 1"),
// sorted, for readable test failures and differences.
std::vector<std::string> machine_lines(const SimMachine& machine);

const char* service_state_text(SimServiceState state);
const char* priority_text(PriorityClass priority);

}  // namespace tarvex::engine
