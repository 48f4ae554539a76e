#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The network group: latency values, QoS policy profiles and per-interface Nagle values.

// The key of the program's QoS policy (HKLM).
inline constexpr const char* k_qos_policy_key = "SOFTWARE\\Policies\\Microsoft\\Windows\\QoS\\Tarvex";

// The dashboard's list: the base items with SystemResponsiveness 10.
std::vector<RegTweak> network_items();

// The profiles' lists: the base items, then the QoS policy that marks the
// game's traffic with DSCP 46. `application_name` is the game's executable
// file name or its full path (the policy names the path's last component);
// without a valid .exe name the profile has no policy items.
std::vector<RegTweak> network_balanced_items(std::optional<std::string_view> application_name);
std::vector<RegTweak> network_aggressive_items(std::optional<std::string_view> application_name);

bool network_needs_admin();

// "balanced" then "aggressive".
std::span<const GroupProfile> network_profiles();

// TCPNoDelay, TcpAckFrequency and TcpDelAckTicks of every TCP/IP interface
// whose subkey is a braced GUID, read afresh on each call.
void network_capture(Host& host, Snapshot& snapshot);
void network_apply(Host& host, const Snapshot* stored, ApplyJournal& journal);

// What the hooks and the QoS policy may have changed; a restore puts back nothing else.
bool network_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
