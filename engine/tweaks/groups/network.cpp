#include "engine/tweaks/groups/network.hpp"

namespace tarvex::engine {

namespace {

constexpr GroupProfile k_network_profiles[] = {
    {"balanced", "Balanced", network_balanced_items},
    {"aggressive", "Aggressive", network_aggressive_items},
};

}  // namespace

std::vector<RegTweak> network_items() { return {}; }

std::vector<RegTweak> network_balanced_items(std::optional<std::string_view>) { return {}; }

std::vector<RegTweak> network_aggressive_items(std::optional<std::string_view>) { return {}; }

bool network_needs_admin() { return every_item_needs_admin(network_items()); }

std::span<const GroupProfile> network_profiles() { return k_network_profiles; }

void network_capture(Host&, Snapshot&) {}

void network_apply(Host&, const Snapshot*) {}

bool network_may_restore(const RestoreEntry&) { return false; }

}  // namespace tarvex::engine
