/*
 * Binds each group to the functions that do its work, so a caller can pick a row and call through
 * it without branching on the group. Rows sit at the index of their GroupId, and a lookup by text
 * goes through parse_group_id first. Unknown text lands on the extra last row, which has no items
 * and does nothing. The no_ functions fill the cells a group has no use for, so no pointer in the
 * table is null.
 */
#include "engine/tweaks/groups/group_table.hpp"

#include "engine/tweaks/groups/adapter.hpp"
#include "engine/tweaks/groups/apps.hpp"
#include "engine/tweaks/groups/bios_tuner.hpp"
#include "engine/tweaks/groups/debloat.hpp"
#include "engine/tweaks/groups/game_mode.hpp"
#include "engine/tweaks/groups/gpu.hpp"
#include "engine/tweaks/groups/network.hpp"
#include "engine/tweaks/groups/peripheral.hpp"
#include "engine/tweaks/groups/power.hpp"
#include "engine/tweaks/groups/services.hpp"
#include "engine/tweaks/groups/storage.hpp"

namespace tarvex::engine {

std::vector<RegTweak> no_items() { return {}; }
std::span<const GroupProfile> no_profiles() { return {}; }
// Fixed answers serve groups whose need cannot be read from their items: power, services and
// adapter list none, so every_item_needs_admin would say false for them.
bool always_needs_admin() { return true; }
bool never_needs_admin() { return false; }
void no_capture(Host&, Snapshot&) {}
void no_apply(Host&, const Snapshot*, ApplyJournal&) {}
void no_restore(Host&, const Snapshot&, Snapshot&) {}
// Refuses only hook targets. Rows such as game_mode still get their own items back, because the
// engine checks those itself.
bool no_hook_targets(const RestoreEntry&) { return false; }

// One per-user item is enough for false, since part of the group can then be written without
// elevation. The empty list needs its own exit, or the loop would fall through to true.
bool every_item_needs_admin(const std::vector<RegTweak>& items) {
  if (items.empty()) return false;
  for (const RegTweak& item : items) {
    if (!item.needs_admin) return false;
  }
  return true;
}

// clang-format off
const std::array<TweakGroup, k_group_count + 1> TWEAK_GROUPS = {{
    // id          profiles          needs_admin             items             capture             apply             restore             tracked refresh without_admin may_restore
    {"timer",      no_profiles,      never_needs_admin,      no_items,         no_capture,         no_apply,         no_restore,         false,  false,  false,  no_hook_targets},
    {"islc",       no_profiles,      always_needs_admin,     no_items,         no_capture,         no_apply,         no_restore,         false,  false,  false,  no_hook_targets},
    {"game_mode",  no_profiles,      game_mode_needs_admin,  game_mode_items,  no_capture,         no_apply,         no_restore,         true,   false,  false,  no_hook_targets},
    {"power",      no_profiles,      always_needs_admin,     no_items,         power_capture,      power_apply,      power_restore,      true,   false,  false,  power_may_restore},
    {"network",    network_profiles, network_needs_admin,    network_items,    network_capture,    network_apply,    no_restore,         true,   true,   false,  network_may_restore},
    {"storage",    no_profiles,      always_needs_admin,     storage_items,    storage_capture,    storage_apply,    no_restore,         true,   true,   false,  storage_may_restore},
    {"gpu",        no_profiles,      always_needs_admin,     gpu_items,        gpu_capture,        gpu_apply,        no_restore,         true,   true,   false,  gpu_may_restore},
    {"adapter",    no_profiles,      always_needs_admin,     no_items,         adapter_capture,    adapter_apply,    no_restore,         true,   true,   false,  adapter_may_restore},
    {"peripheral", no_profiles,      always_needs_admin,     peripheral_items, peripheral_capture, peripheral_apply, peripheral_restore, true,   true,   false,  peripheral_may_restore},
    {"services",   no_profiles,      always_needs_admin,     no_items,         services_capture,   services_apply,   services_restore,   true,   false,  false,  services_may_restore},
    {"bios_tuner", no_profiles,      bios_tuner_needs_admin, bios_tuner_items, no_capture,         no_apply,         no_restore,         true,   false,  false,  no_hook_targets},
    {"debloat",    no_profiles,      always_needs_admin,     debloat_items,    debloat_capture,    debloat_apply,    debloat_restore,    true,   false,  false,  debloat_may_restore},
    {"apps",       no_profiles,      never_needs_admin,      no_items,         apps_capture,       apps_apply,       apps_restore,       true,   false,  true,   apps_may_restore},
    {"",           no_profiles,      never_needs_admin,      no_items,         no_capture,         no_apply,         no_restore,         false,  false,  false,  no_hook_targets},
}};
// clang-format on

const TweakGroup& group_row(GroupId id) { return TWEAK_GROUPS[static_cast<std::size_t>(id)]; }

// "gpu" gives row 6, while "GPU" fails to parse and gives row 13, the fallback. The reference is
// to the table's own row, so it stays valid.
const TweakGroup& group_row(std::string_view id_text) {
  const auto id = parse_group_id(id_text);
  return id ? group_row(*id) : TWEAK_GROUPS.back();
}

std::span<const GroupProfile> group_profiles(std::string_view id_text) { return group_row(id_text).profiles(); }

bool group_needs_admin(std::string_view id_text) { return group_row(id_text).needs_admin(); }

// Compacts with one read and one write index. For {"gpu", "nope", "apps", ""} "apps" moves from 2
// to 1, kept ends at 2 and the resize drops the rest. Duplicates of a known id stay.
void known_group_ids(std::vector<std::string>& ids) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (!parse_group_id(ids[i])) continue;
    // The test avoids moving a string onto itself, which may lose its text, as long as nothing has
    // been dropped yet.
    if (kept != i) ids[kept] = std::move(ids[i]);
    ++kept;
  }
  ids.resize(kept);
}

}  // namespace tarvex::engine
