/*
 * Builds the network group's registry items and tunes the values kept under each network
 * interface. The item lists are plain data: six base items, then the QoS policy when a usable
 * executable name is given. Interface keys differ from machine to machine, so the capture and
 * apply hooks look them up through the Host instead. Capture has to run before apply, or it would
 * record the tuned values as the previous ones. The restore filter matches against the same tables
 * that supply the written values.
 */
#include "engine/tweaks/groups/network.hpp"

#include <algorithm>
#include <cstdint>

#include "engine/common/utf8.hpp"
#include "engine/tweaks/groups/group_texts.hpp"

namespace tarvex::engine {
namespace {

namespace network_texts = group_texts::network;

constexpr const char* k_system_profile = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile";
constexpr const char* k_games_task =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games";
constexpr const char* k_psched = "SOFTWARE\\Policies\\Microsoft\\Windows\\Psched";
constexpr std::string_view k_interfaces_key = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";

// Measured in bytes with the extension included, so 256 ASCII letters plus .exe just fit.
constexpr std::size_t k_max_application_name = 260;

struct QosValue {
  const char* name;
  const char* value;  // nullptr: the application name
};

// Every value is written as a string, the numeric ones included. is_qos_value reads the names from
// this table too, so an entry added here also becomes restorable.
constexpr QosValue k_qos_values[] = {
    {"Version", "1.0"},     {"Application Name", nullptr}, {"Protocol", "*"},
    {"Local Port", "*"},    {"Local IP", "*"},             {"Local IP Prefix Length", "*"},
    {"Remote Port", "*"},   {"Remote IP", "*"},            {"Remote IP Prefix Length", "*"},
    {"DSCP Value", "46"},   {"Throttle Rate", "-1"},
};

struct InterfaceValue {
  const char* name;
  std::uint32_t value;
};

// Capture, apply and is_interface_value all walk this table, so an entry added here is recorded,
// written and accepted for restore together.
constexpr InterfaceValue k_interface_values[] = {{"TCPNoDelay", 1}, {"TcpAckFrequency", 1}, {"TcpDelAckTicks", 0}};

// Fills in what the group's items have in common: no requirement, moderate impact, the HKLM hive
// and the need for admin rights.
RegTweak base_item(const char* title, const char* note, const char* section, const char* section_title,
                   const char* path, const char* name, RegValue value) {
  return RegTweak{NoRequirement{}, title, note, section, section_title, Impact::Moderate,
                  std::move(value), path, name, Hive::Hklm, true};
}

// SystemResponsiveness is the only value that varies: 10 for the default and balanced lists, 0 for
// the aggressive one.
std::vector<RegTweak> base_items(std::uint32_t system_responsiveness) {
  return {
      base_item(network_texts::throttling_title, network_texts::throttling_note, "throttling", network_texts::section_throttling,
                k_system_profile, "NetworkThrottlingIndex", RegValue::dword(0xFFFFFFFFu)),
      base_item(network_texts::responsiveness_title, network_texts::responsiveness_note, "priority", network_texts::section_priority,
                k_system_profile, "SystemResponsiveness", RegValue::dword(system_responsiveness)),
      base_item(network_texts::games_priority_title, network_texts::games_priority_note, "priority", network_texts::section_priority,
                k_games_task, "Priority", RegValue::dword(6)),
      base_item(network_texts::scheduling_title, network_texts::scheduling_note, "priority", network_texts::section_priority, k_games_task,
                "Scheduling Category", RegValue::sz("High")),
      base_item(network_texts::sfio_title, network_texts::sfio_note, "priority", network_texts::section_priority, k_games_task,
                "SFIO Priority", RegValue::sz("High")),
      base_item(network_texts::reserve_title, network_texts::reserve_note, "qos", network_texts::section_qos, k_psched, "NonBestEffortLimit",
                RegValue::dword(0)),
  };
}

// The executable's file name as the policy takes it: the last component of
// a path, unchanged otherwise; nothing when it is no plain .exe name.
std::optional<std::string_view> qos_application_name(std::optional<std::string_view> application_name) {
  if (!application_name) return std::nullopt;
  std::string_view name = *application_name;
  // Either kind of slash ends the folder part. A path that ends in a slash leaves an empty name,
  // which the next check turns down.
  if (const std::size_t slash = name.find_last_of("\\/"); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (name.empty() || name.size() > k_max_application_name) return std::nullopt;
  // Lower case serves the comparison only; the returned name keeps the caller's letters, so
  // cs2.EXE stays as it is.
  if (!ascii_lower(name).ends_with(".exe")) return std::nullopt;
  // Slashes are already cut off by now, so in practice this catches a colon, as in C:game.exe, and
  // two dots in a row, as in ga..me.exe.
  if (name.find_first_of("/:\\") != std::string_view::npos || name.find("..") != std::string_view::npos) {
    return std::nullopt;
  }
  // The view points into the caller's text and must not outlive it; add_qos_items copies it into
  // each value that needs it.
  return name;
}

// Appends the whole policy or nothing: without a valid name the list stays as it was, so no policy
// is written that lacks its application.
void add_qos_items(std::vector<RegTweak>& items, std::optional<std::string_view> application_name) {
  const auto name = qos_application_name(application_name);
  if (!name) return;
  for (const QosValue& entry : k_qos_values) {
    items.push_back(base_item(network_texts::qos_policy_title, network_texts::qos_policy_note, "qos", network_texts::section_qos,
                              k_qos_policy_key, entry.name,
                              RegValue::sz(entry.value ? std::string(entry.value) : std::string(*name))));
  }
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The 38 characters are two braces, 32 hex digits in either case and four dashes. Digit groups of
// 8, 4, 4, 4 and 12 put the dashes at indexes 9, 14, 19 and 24.
bool is_braced_guid(std::string_view name) {
  if (name.size() != 38 || name.front() != '{' || name.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    const bool dash_position = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash_position ? name[i] != '-' : !is_hex_digit(name[i])) return false;
  }
  return true;
}

std::string interface_key(std::string_view subkey) {
  std::string key(k_interfaces_key);
  key += '\\';
  key += subkey;
  return key;
}

// Subkeys that are not braced GUIDs, such as Loopback, are passed over. With no matching subkey
// the list is empty and both hooks do nothing.
std::vector<std::string> interface_keys(Host& host) {
  std::vector<std::string> keys;
  for (const std::string& subkey : host.reg_subkeys(Hive::Hklm, k_interfaces_key)) {
    if (is_braced_guid(subkey)) keys.push_back(interface_key(subkey));
  }
  return keys;
}

bool is_interface_value(std::string_view path, std::string_view name) {
  const std::size_t prefix = k_interfaces_key.size();
  // The length test comes first: it guarantees that path[prefix] exists and that something follows
  // the backslash.
  if (path.size() <= prefix + 1 || !iequals_ascii(path.substr(0, prefix), k_interfaces_key) || path[prefix] != '\\') {
    return false;
  }
  // Everything after the prefix must be the GUID, so a deeper key fails on its length.
  if (!is_braced_guid(path.substr(prefix + 1))) return false;
  return std::any_of(std::begin(k_interface_values), std::end(k_interface_values),
                     [&](const InterfaceValue& v) { return iequals_ascii(name, v.name); });
}

bool is_qos_value(std::string_view path, std::string_view name) {
  return iequals_ascii(path, k_qos_policy_key) &&
         std::any_of(std::begin(k_qos_values), std::end(k_qos_values),
                     [&](const QosValue& v) { return iequals_ascii(name, v.name); });
}

constexpr GroupProfile k_network_profiles[] = {
    {"balanced", "Balanced", network_balanced_items},
    {"aggressive", "Aggressive", network_aggressive_items},
};

}  // namespace

std::vector<RegTweak> network_items() { return base_items(10); }

std::vector<RegTweak> network_balanced_items(std::optional<std::string_view> application_name) {
  std::vector<RegTweak> items = base_items(10);
  add_qos_items(items, application_name);
  return items;
}

std::vector<RegTweak> network_aggressive_items(std::optional<std::string_view> application_name) {
  std::vector<RegTweak> items = base_items(0);
  add_qos_items(items, application_name);
  return items;
}

// The default list can speak for the profiles too, because their policy items also come from
// base_item and carry the same admin flag.
bool network_needs_admin() { return every_item_needs_admin(network_items()); }

std::span<const GroupProfile> network_profiles() { return k_network_profiles; }

// A value that does not exist is recorded as well, with no previous value, so that absence can be
// told from a stored number.
void network_capture(Host& host, Snapshot& snapshot) {
  for (const std::string& key : interface_keys(host)) {
    for (const InterfaceValue& entry : k_interface_values) {
      snapshot.regs.push_back(RegSnapshot{Hive::Hklm, key, entry.name, host.reg_read(Hive::Hklm, key, entry.name)});
    }
  }
}

// Neither the snapshot nor the journal is used. Write results are dropped, so one failing value
// does not keep the others from being tried.
void network_apply(Host& host, const Snapshot*, ApplyJournal&) {
  for (const std::string& key : interface_keys(host)) {
    for (const InterfaceValue& entry : k_interface_values) {
      (void)host.reg_write(Hive::Hklm, key, entry.name, RegValue::dword(entry.value));
    }
  }
}

// Other kinds of entry and other hives are turned down before the path is examined. Base values
// such as SystemResponsiveness do not pass here either.
bool network_may_restore(const RestoreEntry& entry) {
  const auto* reg = std::get_if<RegEntry>(&entry);
  if (reg == nullptr || reg->reg.hive != Hive::Hklm) return false;
  return is_qos_value(reg->reg.path, reg->reg.name) || is_interface_value(reg->reg.path, reg->reg.name);
}

}  // namespace tarvex::engine
