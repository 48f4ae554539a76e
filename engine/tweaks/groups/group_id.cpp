/*
 * Turns group ids into text and back through one table indexed by the enum value, so this table,
 * k_all_groups and the label array must keep the same order.
 */
#include "engine/tweaks/groups/group_id.hpp"

#include "engine/tweaks/groups/group_texts.hpp"

namespace tarvex::engine {
namespace {

// An entry left out at the end would still compile, as an empty text, and "" would then parse as a
// group.
constexpr std::array<std::string_view, k_group_count> k_group_texts = {
    "timer",   "islc",    "game_mode",  "power",    "network", "storage", "gpu",
    "adapter", "peripheral", "services", "bios_tuner", "debloat", "apps",
};

}  // namespace

std::string_view group_id_text(GroupId id) { return k_group_texts[static_cast<std::size_t>(id)]; }

std::optional<GroupId> parse_group_id(std::string_view text) {
  for (std::size_t i = 0; i < k_group_count; ++i) {
    if (k_group_texts[i] == text) return k_all_groups[i];
  }
  return std::nullopt;
}

std::string group_label(std::string_view id_text) {
  const auto id = parse_group_id(id_text);
  if (!id) return std::string(id_text);
  return group_texts::labels[static_cast<std::size_t>(*id)];
}

}  // namespace tarvex::engine
