#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/src/games/auto_boost.hpp"
#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "engine/games/process_tuning.hpp"
#include "engine/tweaks/groups/apps.hpp"
#include "engine/tweaks/host/host.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::app::testing {

// Forgets everything the program holds in memory only, as a process that
// ended takes it along: the game boost session with the process tuning's
// originals, the automatic game, the user's stops the tick respects, the detection cache (scanned afresh over
// `host`, as the first use in a new process scans), the apps selection, the
// battery answer, the profile book's memory of an end it could not record,
// the snapshot store's of reverts it could not record, the flags prefs.json
// owes, the quit gate, the start-minimised flag and the diagnostics sink. What a
// new process gets anew from the platform (its timer request, its context's
// device profile) is the caller's to make anew.
void forget_process_memory(engine::Host& host);

// The part of that memory a step changes and may read again, kept before a
// dry run of the step and put back after it, so that the step runs a second
// time from where the first began. The boost's held groups are left out:
// every step that changes them sets them before it reads them.
struct ProcessMemory {
  std::optional<games::GameBoostRule> rule;
  std::vector<engine::ProcessOriginal> originals;
  std::optional<std::string> automatic_game;
  std::vector<games::UserStop> user_stops;
  std::vector<engine::AppKind> apps;
  bool quitting = false;
  std::optional<engine::UnrecordedReverts> unrecorded_reverts;
  std::optional<OwedGroupFlags> owed_flags;
};

ProcessMemory keep_process_memory();

// `host` only clears a rule the dry run set; it changes no process, since the
// originals are emptied first.
void put_process_memory_back(const ProcessMemory& memory, engine::Host& host);

}  // namespace tarvex::app::testing
