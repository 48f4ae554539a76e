#pragma once

#include <array>
#include <span>
#include <string_view>

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The services group: stops three background services while it is on and
// starts again, on revert, those that ran before. Start types stay as they are.
inline constexpr std::array<std::string_view, 3> SERVICES_GROUP_SERVICES = {"SysMain", "WSearch", "DiagTrack"};

// Records each service's running state (one that cannot be queried counts as
// not running).
void services_capture(Host& host, Snapshot& snapshot);
// Stops those that run now; the stored snapshot is not consulted.
void services_apply(Host& host, const Snapshot* stored, ApplyJournal& journal);
// Starts those recorded as running; never stops anything. A service that
// could not be started and still exists stopped stays in `not_restored`.
void services_restore(Host& host, const Snapshot& stored, Snapshot& not_restored);

// Only the group's own services.
bool services_may_restore(const RestoreEntry& entry);

// Shared with the debloat group: the capture, stop and start of a service list.
// The capture and the start take the cleaner's lock, so they must not run
// under it; the start leaves to a game boost's pause the services it keeps
// stopped.
void capture_services(Host& host, std::span<const std::string_view> names, Snapshot& snapshot);
void stop_running_services(Host& host, std::span<const std::string_view> names);
void start_recorded_services(Host& host, const Snapshot& stored, Snapshot& not_restored);

}  // namespace tarvex::engine
