#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex::engine {

// The thirteen tweak groups, in table order: the order of prefs.json and of
// every loop over all groups.
enum class GroupId {
  timer,
  islc,
  game_mode,
  power,
  network,
  storage,
  gpu,
  adapter,
  peripheral,
  services,
  bios_tuner,
  debloat,
  apps,
};

inline constexpr std::size_t k_group_count = 13;

inline constexpr std::array<GroupId, k_group_count> k_all_groups = {
    GroupId::timer,   GroupId::islc,       GroupId::game_mode, GroupId::power,      GroupId::network,
    GroupId::storage, GroupId::gpu,        GroupId::adapter,   GroupId::peripheral, GroupId::services,
    GroupId::bios_tuner, GroupId::debloat, GroupId::apps,
};

std::string_view group_id_text(GroupId id);

// The id equal to the text byte for byte (case-sensitive, no trimming).
std::optional<GroupId> parse_group_id(std::string_view text);

// The Persian label; a text that is not a group id labels itself.
std::string group_label(std::string_view id_text);

// Every group but timer and islc has a snapshot of its own.
constexpr bool is_tracked_group(GroupId id) { return id != GroupId::timer && id != GroupId::islc; }

}  // namespace tarvex::engine
