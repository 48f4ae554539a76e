#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/tweaks/groups/group_id.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

// The previous state of one registry value; no previous value means it did
// not exist (or held no DWORD or string), and putting it back deletes it.
struct RegSnapshot {
  Hive hive = Hive::Hkcu;
  std::string path;
  std::string name;
  std::optional<RegValue> previous;
  bool operator==(const RegSnapshot&) const = default;
};

struct ServiceSnapshot {
  std::string name;
  bool was_running = false;
  bool operator==(const ServiceSnapshot&) const = default;
};

struct TaskSnapshot {
  std::string path;
  bool was_enabled = false;
  bool operator==(const TaskSnapshot&) const = default;
};

// One boolean member of an application's JSON settings file.
struct SettingSnapshot {
  std::string path;
  std::vector<std::string> keys;  // outermost first
  std::optional<bool> previous;
  bool operator==(const SettingSnapshot&) const = default;
};

// One text settings file the apps group adds its line to.
struct LineSnapshot {
  std::string path;
  bool created = false;
  bool added = false;
  bool operator==(const LineSnapshot&) const = default;
};

struct AppSnapshot {
  std::string app;  // the AppKind id text
  std::vector<SettingSnapshot> settings;
  std::vector<LineSnapshot> lines;
  std::vector<RegSnapshot> regs;
  bool operator==(const AppSnapshot&) const = default;
};

// What one applied group changed. Registry values are put back last first.
struct Snapshot {
  std::vector<RegSnapshot> regs;
  std::optional<std::string> power_plan;
  std::vector<ServiceSnapshot> services;
  std::vector<TaskSnapshot> tasks;
  std::vector<AppSnapshot> apps;
  // A copy of a built-in power scheme made and not yet named (power group):
  // recorded before it is named, so that a copy a kill left behind under the
  // built-in scheme's name can still be told from the user's own and removed.
  std::optional<std::string> power_copy;
  bool operator==(const Snapshot&) const = default;

  bool empty() const { return *this == Snapshot{}; }
};

// The eleven tracked groups in table order: game_mode ... apps.
inline constexpr std::size_t k_tracked_group_count = 11;

inline constexpr std::array<GroupId, k_tracked_group_count> k_tracked_groups = {
    GroupId::game_mode, GroupId::power,    GroupId::network,    GroupId::storage, GroupId::gpu,  GroupId::adapter,
    GroupId::peripheral, GroupId::services, GroupId::bios_tuner, GroupId::debloat, GroupId::apps,
};

// The whole store: one optional snapshot per tracked group, and for each
// stored group the Unix second it was first applied. `at` is kept in
// ascending byte order of its keys.
struct GroupSnapshot {
  std::optional<Snapshot> game_mode;
  std::optional<Snapshot> power;
  std::optional<Snapshot> network;
  std::optional<Snapshot> storage;
  std::optional<Snapshot> gpu;
  std::optional<Snapshot> adapter;
  std::optional<Snapshot> peripheral;
  std::optional<Snapshot> services;
  std::optional<Snapshot> bios_tuner;
  std::optional<Snapshot> debloat;
  std::optional<Snapshot> apps;
  std::map<std::string, std::uint64_t> at;
  bool operator==(const GroupSnapshot&) const = default;
};

// The field of a tracked group; nullptr for timer and islc.
std::optional<Snapshot>* snapshot_field(GroupSnapshot& store, GroupId id);
const std::optional<Snapshot>* snapshot_field(const GroupSnapshot& store, GroupId id);

}  // namespace tarvex::engine
