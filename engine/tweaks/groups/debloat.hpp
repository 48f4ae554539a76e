#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The debloat group: telemetry, feedback, consumer-content, error-reporting
// and advertising values, three services it stops and twelve scheduled tasks
// it disables.

inline constexpr std::array<std::string_view, 3> DEBLOAT_SERVICES = {"DiagTrack", "dmwappushservice", "WerSvc"};

// A scheduled task the group disables, with its dashboard texts.
struct DebloatTask {
  std::string_view path;  // as the Task Scheduler names it
  std::string_view title_fa;
  std::string_view note_fa;
};

extern const std::array<DebloatTask, 12> DEBLOAT_TASKS;

// The fifteen registry items, a new list on each call.
std::vector<RegTweak> debloat_items();

// The dashboard view of the task with exactly that path; nothing otherwise.
std::optional<ItemView> debloat_task_view(std::string_view path);

// Records the services' running states and the states of the tasks that can
// be read.
void debloat_capture(Host& host, Snapshot& snapshot);
// Stops the running services and disables the enabled tasks, except, on a
// re-apply, the tasks the stored snapshot already describes.
void debloat_apply(Host& host, const Snapshot* stored, ApplyJournal& journal);
// Starts the services and enables the tasks recorded as on. One that could
// not be put back and still exists off stays in `not_restored`.
void debloat_restore(Host& host, const Snapshot& stored, Snapshot& not_restored);

// Only the group's own services and tasks.
bool debloat_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
