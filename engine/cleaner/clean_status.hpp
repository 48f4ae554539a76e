#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cleaner/service_pause.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

// A tweak group whose previous settings the snapshot store still holds.
struct HeldGroup {
  std::string id;
  std::optional<std::uint64_t> age_secs;  // nothing when the store has no time for it
  bool operator==(const HeldGroup&) const = default;
};

// The record of the cleaning screen: the pending pause, the last pause or
// restore, the held tweak groups and the elevation, built afresh each time.
struct CleanStatus {
  bool pending = false;
  std::vector<std::string> stopped;
  std::optional<LastClean> last;
  std::vector<HeldGroup> groups;
  bool elevated = false;
  // The read error of the pause record, the snapshot store or the last
  // outcome when one of them cannot be read: the record would show nothing
  // paused, no group held or no last outcome. The command answers it as its
  // error.
  std::optional<std::string> unread;
  // The restore's error when the record could not be removed after it: the
  // services were stopped again, as the record still says. The command
  // answers it as its error.
  std::optional<std::string> unsaved;
  bool operator==(const CleanStatus&) const = default;
};

// The English label the screen shows for a state ("Nothing to do", ...).
std::string_view clean_state_label(CleanState state);

CleanStatus build_clean_status(Host& host);

// Starts the paused services again, then answers the status afterwards;
// starts nothing while `unread` would be set, and sets `unsaved` when the
// record outlived the restore.
CleanStatus restore_services_status(Host& host);

// The record in its JSON form, `last` as the screen's view with the label.
json::Json clean_status_json(const CleanStatus& status);

// Command bodies of clean_status and clean_restore: neither ever fails.
CleanStatus clean_status(Host& host);
CleanStatus clean_restore(Host& host);

}  // namespace tarvex::engine
