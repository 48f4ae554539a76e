#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The network group: latency values, QoS policy profiles and per-interface Nagle values.
std::vector<RegTweak> network_items();
std::vector<RegTweak> network_balanced_items(std::optional<std::string_view> application_name);
std::vector<RegTweak> network_aggressive_items(std::optional<std::string_view> application_name);
bool network_needs_admin();
// "balanced" then "aggressive".
std::span<const GroupProfile> network_profiles();
void network_capture(Host& host, Snapshot& snapshot);
void network_apply(Host& host, const Snapshot* stored);

// What the hooks may have changed; a restore puts back nothing else.
bool network_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
