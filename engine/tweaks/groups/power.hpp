#pragma once

#include <optional>
#include <string>

#include "engine/json/strict_json.hpp"
#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The power group: moves the machine onto the program's own power plan, or
// onto the scheme the user chose for it (hooks only).
void power_capture(Host& host, Snapshot& snapshot);
// Makes the chosen scheme active while it exists and is none of the
// program's plans; the program's plan otherwise.
void power_apply(Host& host, const Snapshot* stored, ApplyJournal& journal);
void power_restore(Host& host, const Snapshot& stored, Snapshot& not_restored);

// What the hooks may have changed; a restore puts back nothing else.
bool power_may_restore(const RestoreEntry& entry);

// power-plan.json's record, {"guid": text}: the scheme the user chose last.
std::optional<std::string> read_power_plan_choice(const json::Value& root);

// The choice as power-plan.json holds it now; nothing when the file is
// missing, malformed or cannot be read.
std::optional<std::string> chosen_power_scheme();

}  // namespace tarvex::engine
