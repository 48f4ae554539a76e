/*
 * Collects the state of the cleaning screen from the stored records and the host, starts paused
 * services again, and turns the record into JSON. clean_status and clean_restore are the outer
 * calls: they run the build or the restore and answer a record even when an exception is thrown. A
 * restore is followed by a fresh build, so the record describes the state after it. Errors travel
 * in `unread` and `unsaved`, which the JSON form leaves out, so callers have to look at them
 * separately.
 */
#include "engine/cleaner/clean_status.hpp"

#include "engine/tweaks/groups/group_id.hpp"
#include "engine/tweaks/host/state_file_table.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

// Indexed by the numeric value of CleanState, so the order must match the enum; a state added
// without a label would read past the end.
constexpr std::string_view k_labels[] = {"Nothing to do", "Services stopped", "Services restored", "Could not finish"};

// The last outcome too: a restore records its own there.
constexpr StateFile k_clean_files[] = {StateFile::pause_record, StateFile::snapshot_store, StateFile::last_clean};

std::vector<HeldGroup> held_groups() {
  // Loaded once, so the groups and their ages come from the same state of the store.
  const GroupSnapshot store = load_snapshots();
  std::vector<HeldGroup> groups;
  for (const auto& [id, snapshot] : applied_groups(store)) {
    const std::string_view text = group_id_text(id);
    groups.push_back(HeldGroup{std::string(text), seconds_since_applied(store, text)});
  }
  return groups;
}

}  // namespace

std::string_view clean_state_label(CleanState state) { return k_labels[static_cast<int>(state)]; }

CleanStatus build_clean_status(Host& host) {
  CleanStatus status;
  // The error is only noted and the reading goes on, so the remaining fields are still filled with
  // what can be had.
  if (Status readable = state_files_readable(k_clean_files); !readable) status.unread = readable.error();
  // `stopped` and `pending` both come from this one read and therefore agree with each other.
  const std::vector<ServiceSnapshot> pending = pending_clean_record();
  status.stopped = service_names(pending);
  status.pending = !pending.empty();
  status.last = load_last_clean();
  status.groups = held_groups();
  status.elevated = host.is_elevated();
  return status;
}

CleanStatus restore_services_status(Host& host) {
  // Leaves before any service is started; the build runs the same check again and puts the error
  // into `unread`.
  if (!state_files_readable(k_clean_files)) return build_clean_status(host);
  const Result<ServicesOutcome> restored = restore_services_as_recorded(host);
  // Must come after the restore, or the record would still list the services as stopped.
  CleanStatus status = build_clean_status(host);
  // The build knows nothing of the restore, so its error is added afterwards.
  if (!restored) status.unsaved = restored.error();
  return status;
}

json::Json clean_status_json(const CleanStatus& status) {
  json::Json stopped = json::Json::array();
  for (const auto& name : status.stopped) stopped.push_back(name);

  // Stays null when there is no last outcome, so the key is present either way.
  json::Json last(nullptr);
  if (status.last) {
    json::Json services = json::Json::array();
    for (const auto& name : status.last->services) services.push_back(name);
    last = json::Json::object();
    last["state"] = std::string(clean_state_word(status.last->state));
    last["label"] = std::string(clean_state_label(status.last->state));
    last["services"] = std::move(services);
    // A missing reason is written as null and not left out.
    last["reason"] = status.last->reason ? json::Json(*status.last->reason) : json::Json(nullptr);
    last["at"] = status.last->at;
  }

  json::Json groups = json::Json::array();
  for (const auto& group : status.groups) {
    json::Json held = json::Json::object();
    held["id"] = group.id;
    held["age_secs"] = group.age_secs ? json::Json(*group.age_secs) : json::Json(nullptr);
    groups.push_back(std::move(held));
  }

  json::Json out = json::Json::object();
  out["pending"] = status.pending;
  out["stopped"] = std::move(stopped);
  out["last"] = std::move(last);
  out["groups"] = std::move(groups);
  out["elevated"] = status.elevated;
  return out;
}

// Whatever fails shows inside the record; an unexpected failure (memory)
// still answers a record, with what could not be read left at its default.
CleanStatus clean_status(Host& host) {
  try {
    return build_clean_status(host);
  } catch (...) {
    return CleanStatus{};
  }
}

CleanStatus clean_restore(Host& host) {
  try {
    return restore_services_status(host);
  } catch (...) {
    // Calls the guarded form, so a second failure while building the record is caught as well.
    return clean_status(host);
  }
}

}  // namespace tarvex::engine
