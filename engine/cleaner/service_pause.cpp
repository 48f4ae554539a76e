/*
 * Stops a short list of Windows services for a boost and starts them again later, with a JSON
 * record on disk as the link between the two. A pause asks the host which listed services run,
 * saves their names and only then stops them; a restore reads the names, starts what is down and
 * deletes the record. Outcomes also go to a second file, except when the program is quitting or
 * nothing is pending. Both operations hold the cleaner mutex while they work on the record, and a
 * restore takes the snapshot store's lock before it. A record naming a service that is not running
 * blocks a new pause.
 */
#include "engine/cleaner/service_pause.hpp"

#include <algorithm>
#include <system_error>

#include "engine/cleaner/clean_clock.hpp"
#include "engine/cleaner/clean_file_io.hpp"
#include "engine/common/diagnostics.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/common/utf8.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/state_file_table.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {

// may_pause_service refuses these names even if one were also on the pausable list, so this list
// wins. The size is part of the type: a new name means changing 38 here and in the header, and too
// few names would leave empty views at the end.
const std::array<std::string_view, 38> k_protected_services{
    "RpcSs",
    "RpcEptMapper",
    "DcomLaunch",
    "BrokerInfrastructure",
    "SamSs",
    "LSM",
    "Power",
    "PlugPlay",
    "EventLog",
    "Winmgmt",
    "gpsvc",
    "ProfSvc",
    "UserManager",
    "SystemEventsBroker",
    "StateRepository",
    "Schedule",
    "TrustedInstaller",
    "nsi",
    "Dhcp",
    "Dnscache",
    "Netman",
    "Netprofm",
    "NlaSvc",
    "LanmanWorkstation",
    "LanmanServer",
    "WlanSvc",
    "dot3svc",
    "WwanSvc",
    "BFE",
    "mpssvc",
    "WinDefend",
    "SecurityHealthService",
    "wscsvc",
    "Sense",
    "WdNisSvc",
    "MsMpSvc",
    "CryptSvc",
    "KeyIso",
};

namespace {

// Indexed by the value of CleanState, so the order must follow the enum: Idle is 0, Failed is 3.
// The words are stored in the last-outcome file; after a change of wording, files with the old
// word no longer parse.
constexpr std::string_view k_state_words[] = {"idle", "cleaned", "restored", "failed"};

// "{}" in `pattern` replaced by the names joined with ", ".
std::string with_names(std::string_view pattern, const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  std::string text(pattern);
  // Only the first {} is replaced, and a pattern without one comes back as it is. "could not stop
  // {}" with SysMain and WSearch gives "could not stop SysMain, WSearch".
  const std::size_t at = text.find("{}");
  if (at != std::string::npos) text.replace(at, 2, joined);
  return text;
}

// One bad entry rejects the whole record instead of being skipped, so a restore never works from
// part of a list.
std::optional<std::vector<ServiceSnapshot>> read_record(const json::Value& root) {
  json::ObjectReader reader(root);
  const json::Value* services = reader.require("services");
  // The order of the tests matters: services is dereferenced only once ok() has confirmed the key.
  if (!reader.ok() || !services->is_array()) return std::nullopt;
  std::vector<ServiceSnapshot> entries;
  for (const json::Value& item : services->items) {
    json::ObjectReader entry(item);
    ServiceSnapshot snapshot;
    entry.required("name", snapshot.name);
    entry.required("was_running", snapshot.was_running);
    if (!entry.ok()) return std::nullopt;
    entries.push_back(std::move(snapshot));
  }
  return entries;
}

std::optional<LastClean> read_last(const json::Value& root) {
  json::ObjectReader reader(root);
  LastClean last;
  std::string state;
  reader.required("state", state);
  reader.required("services", last.services);
  reader.required("at", last.at);
  // A missing reason and a null one both leave last.reason empty. Any other value must be a
  // string, or the whole document is rejected.
  if (const json::Value* reason = reader.find("reason"); reason && !reason->is_null()) {
    last.reason = json::as_string(*reason);
    if (!last.reason) reader.fail();
  }
  if (!reader.ok()) return std::nullopt;
  // A word outside the four states rejects the document too, rather than falling back to Idle.
  const std::optional<CleanState> parsed = parse_clean_state(state);
  if (!parsed) return std::nullopt;
  last.state = *parsed;
  return last;
}

json::Json names_json(const std::vector<std::string>& names) {
  // Starts as an array so that an empty list is still written as one, which read_last requires
  // under "services".
  json::Json out = json::Json::array();
  for (const auto& name : names) out.push_back(name);
  return out;
}

}  // namespace

std::string_view clean_state_word(CleanState state) { return k_state_words[static_cast<int>(state)]; }

std::optional<CleanState> parse_clean_state(std::string_view word) {
  // The match is exact, case included. The 4 is the number of words in the table: with a fifth
  // state it must grow, or that state could be written but not read back.
  for (int i = 0; i < 4; ++i) {
    if (k_state_words[i] == word) return static_cast<CleanState>(i);
  }
  return std::nullopt;
}

// One mutex for the whole process, usable even from another file's static initialisers because it
// is local to the function.
std::mutex& cleaner_lock() {
  static std::mutex lock;
  return lock;
}

bool may_pause_service(std::string_view name) {
  // The longest pausable name, DiagTrack, has 9 characters, so this limit turns away no listed
  // service.
  if (name.size() > 15) return false;
  const bool pausable = std::any_of(k_pausable_services.begin(), k_pausable_services.end(),
                                    [&](std::string_view known) { return iequals_ascii(known, name); });
  const bool protected_name = std::any_of(k_protected_services.begin(), k_protected_services.end(),
                                          [&](std::string_view known) { return iequals_ascii(known, name); });
  return pausable && !protected_name;
}

std::filesystem::path clean_record_path() { return state_file_path(StateFile::pause_record); }
std::filesystem::path last_clean_path() { return state_file_path(StateFile::last_clean); }

// Gives nullopt for malformed JSON, a repeated key or trailing text as well as for a shape
// read_record refuses.
std::optional<std::vector<ServiceSnapshot>> parse_clean_record(std::string_view bytes) {
  return json::read_document(bytes, read_record);
}

std::optional<LastClean> parse_last_clean(std::string_view bytes) { return json::read_document(bytes, read_last); }

json::Json last_clean_json(const LastClean& last) {
  json::Json out = json::Json::object();
  out["state"] = std::string(clean_state_word(last.state));
  out["services"] = names_json(last.services);
  // Written as null when there is no reason, so the key is present in each file; read_last treats
  // null and a missing key alike.
  out["reason"] = last.reason ? json::Json(*last.reason) : json::Json(nullptr);
  out["at"] = last.at;
  return out;
}

namespace {

// The record as the file holds it: one that is there but cannot be read is
// told apart, so that nothing is stopped and written over what it names.
StateFileRead<std::vector<ServiceSnapshot>> read_clean_record() {
  return read_state_file<std::vector<ServiceSnapshot>>(clean_record_path(), parse_clean_record);
}

}  // namespace

// Drops the state of the read, so a caller cannot tell a failed read from an empty record. The
// pause and the restore need that difference and call read_clean_record themselves.
std::vector<ServiceSnapshot> load_clean_record() { return read_clean_record().value; }

Status save_clean_record(const std::vector<ServiceSnapshot>& services) {
  json::Json entries = json::Json::array();
  for (const auto& service : services) {
    json::Json entry = json::Json::object();
    entry["name"] = service.name;
    entry["was_running"] = service.was_running;
    entries.push_back(std::move(entry));
  }
  json::Json record = json::Json::object();
  record["services"] = std::move(entries);
  // An exception from the serialising or the write becomes an Error, which lets pause_services
  // refuse before it has stopped anything.
  try {
    return write_atomic(clean_record_path(), json::write_compact(record));
  } catch (...) {
    return Error{"the record could not be serialised"};
  }
}

Status delete_clean_record() {
  std::error_code ec;
  const std::filesystem::path path = clean_record_path();
  // symlink_status does not follow links, so a link whose target is gone still counts as present
  // and goes on to the removal. Nothing at the path is a success: there is no record left to
  // delete.
  const auto status = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) return {};
  return remove_state_file(path);
}

std::optional<LastClean> load_last_clean() {
  const std::optional<std::string> bytes = read_state_file(last_clean_path());
  if (!bytes) return std::nullopt;
  return parse_last_clean(*bytes);
}

// Keeps order and duplicates and ignores was_running, so entries recorded as not running are
// listed too.
std::vector<std::string> service_names(const std::vector<ServiceSnapshot>& services) {
  std::vector<std::string> names;
  for (const auto& service : services) names.push_back(service.name);
  return names;
}

ServicesOutcome record_last_clean(CleanState state, std::vector<std::string> services,
                                  std::optional<std::string> reason) {
  const LastClean last{state, std::move(services), std::move(reason), clean_unix_now()};
  // Neither a failed write nor an exception here reaches the caller: pause_services returns
  // through this call after services have been stopped, and its outcome must still arrive.
  try {
    const Status written = write_unless_unreadable(last_clean_path(), json::write_compact(last_clean_json(last)));
    if (!written) diagnostic_line("cleaner: the outcome was not recorded: " + written.error());
  } catch (...) {
  }
  // Built from last because the parameters were moved into it. The time goes to the file only.
  return ServicesOutcome{last.state, last.services, last.reason};
}

ServicesOutcome pause_services(Host& host) {
  // Comes before the lock and the record, so a pending record survives a pause that lacks the
  // rights to act.
  if (!host.is_elevated()) return record_last_clean(CleanState::Failed, {}, pause_reasons::pause_needs_admin);
  // Held to the end, over the read, the save and the stops, so a restore on another thread cannot
  // start services or delete the record halfway through.
  const std::lock_guard<std::mutex> guard(cleaner_lock());
  // Quitting: the quit path's restore may already have run; the last outcome stays.
  if (quit_gate_closed()) return ServicesOutcome{CleanState::Failed, {}, pause_reasons::quitting};

  const StateFileRead<std::vector<ServiceSnapshot>> record_read = read_clean_record();
  if (record_read.state == StateFileState::ReadFailed) {
    return record_last_clean(CleanState::Failed, {}, pause_reasons::record_not_read);
  }
  const std::vector<ServiceSnapshot>& pending = record_read.value;
  if (!pending.empty()) {
    std::vector<std::string> still_down;
    for (const auto& entry : pending) {
      // Only a definite true counts as up; an empty answer keeps the old record from being
      // dropped. With SysMain down and WSearch up, still_down is {SysMain} and the pause ends
      // there, leaving DiagTrack running.
      if (host.service_running(entry.name) != std::optional<bool>(true)) still_down.push_back(entry.name);
    }
    if (!still_down.empty()) {
      return record_last_clean(CleanState::Cleaned, std::move(still_down), pause_reasons::still_down);
    }
    // A record that cannot be removed cannot be replaced either.
    if (!delete_clean_record()) return record_last_clean(CleanState::Failed, {}, pause_reasons::record_not_saved);
  }

  std::vector<std::string> running;
  for (std::string_view name : k_pausable_services) {
    if (!may_pause_service(name)) continue;
    // A service with an unknown state is left out, since each name collected here is recorded as
    // having run.
    if (host.service_running(name) == std::optional<bool>(true)) running.emplace_back(name);
  }
  if (running.empty()) return record_last_clean(CleanState::Idle, {}, pause_reasons::none_running);

  // Without the record a later restore could not know what to start again,
  // so nothing is stopped when it cannot be saved.
  std::vector<ServiceSnapshot> record;
  // A listed service that was already down is not in the record, so the later restore leaves it
  // down.
  for (const auto& name : running) record.push_back(ServiceSnapshot{name, true});
  if (!save_clean_record(record).ok()) {
    return record_last_clean(CleanState::Failed, {}, pause_reasons::record_not_saved);
  }

  std::vector<std::string> stopped, failed;
  // The conditional picks the vector to append to. A failed stop does not end the loop, and its
  // name stays in the record, where a restore passes over it while it runs.
  for (const auto& name : running) (host.stop_service(name) ? stopped : failed).push_back(name);
  if (stopped.empty()) {
    // Kept, the record names services that run: the next restore starts
    // none of them and only removes it.
    (void)delete_clean_record();
    return record_last_clean(CleanState::Failed, {}, with_names(pause_reasons::could_not_stop, failed));
  }
  // A partial stop is still Cleaned: with DiagTrack refusing, the outcome lists SysMain and
  // WSearch and the reason reads "could not stop DiagTrack".
  std::optional<std::string> reason;
  if (!failed.empty()) reason = with_names(pause_reasons::could_not_stop, failed);
  return record_last_clean(CleanState::Cleaned, std::move(stopped), std::move(reason));
}

namespace {

// Matters only when the record cannot be removed after the starts; on the other paths both values
// behave the same.
enum class UnremovedRecord { stop_again, leave_running };

// The restore, and the removal's error when the record outlived it.
struct Restore {
  ServicesOutcome outcome;
  // An error only when the deletion failed. The other exits leave it a success, even those whose
  // outcome is Failed.
  Status removed;
};

// Ignores ASCII case as may_pause_service does, so "sysmain" in a record matches a group's
// "SysMain".
bool names_service(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& held) { return iequals_ascii(held, name); });
}

Restore restore_recorded(Host& host, UnremovedRecord unremoved) {
  // The store's lock first, as a group's apply takes them: no group is
  // applied or reverted between the read of what the groups keep stopped
  // and the starts.
  const auto store_lock = lock_snapshots();
  const std::lock_guard<std::mutex> guard(cleaner_lock());
  const StateFileRead<std::vector<ServiceSnapshot>> record_read = read_clean_record();
  if (record_read.state == StateFileState::ReadFailed) {
    return {record_last_clean(CleanState::Failed, {}, pause_reasons::record_not_read_kept), {}};
  }
  const std::vector<ServiceSnapshot>& pending = record_read.value;
  // Returns the default Idle outcome without touching the last-outcome file. Coming before the
  // elevation test, it also keeps a run without rights from reporting a failure when there is
  // nothing to start.
  if (pending.empty()) return {};
  if (!host.is_elevated()) return {record_last_clean(CleanState::Failed, {}, pause_reasons::restore_needs_admin), {}};
  // A group that is on may keep any of them stopped; which, is unknown.
  const SnapshotFileRead store = read_snapshot_file();
  if (store.state == StateFileState::ReadFailed) {
    return {record_last_clean(CleanState::Failed, {}, with_names(pause_reasons::groups_not_read_kept, {store.error})),
            {}};
  }
  // Those stay stopped: the group's own record, which a capture after the
  // pause took from this one, starts them again when the group is reverted.
  const std::vector<std::string> held = services_held_stopped(store.store);

  std::vector<std::string> restarted, failed;
  for (const auto& entry : pending) {
    // A hand-edited record may name any service; only the three of the
    // pause are ever started.
    if (!entry.was_running || !may_pause_service(entry.name) || names_service(held, entry.name)) continue;
    // Only a definite false leads to a start. A running service and one with no known state are
    // passed over without counting as failed, so neither keeps the record alive.
    if (host.service_running(entry.name) != std::optional<bool>(false)) continue;
    (host.start_service(entry.name) ? restarted : failed).push_back(entry.name);
  }
  // One failed start keeps the record whole, restarted services included; the next restore finds
  // those running and skips them.
  if (!failed.empty()) {
    return {record_last_clean(CleanState::Failed, std::move(restarted),
                              with_names(pause_reasons::could_not_restart, failed)),
            {}};
  }
  // Deleted after the starts, not before: if the process ended in between, the names of services
  // not yet started would otherwise be lost.
  Status removed = delete_clean_record();
  if (!removed) {
    diagnostic_line("service pause: " + removed.error());
    if (unremoved == UnremovedRecord::leave_running) {
      // A braced list is evaluated from left to right, so removed.error() is read before removed
      // is moved from.
      return {record_last_clean(CleanState::Failed, std::move(restarted),
                                with_names(pause_reasons::record_not_removed_kept, {removed.error()})),
              std::move(removed)};
    }
    // Only services this call started are stopped again; one that was already running is not
    // touched.
    for (const auto& name : restarted) (void)host.stop_service(name);
    return {record_last_clean(CleanState::Failed, {}, with_names(pause_reasons::record_not_removed_stopped, {removed.error()})),
            std::move(removed)};
  }
  // The list may be empty, as when each recorded service was already running or is held stopped by
  // a group.
  return {record_last_clean(CleanState::Restored, std::move(restarted), std::nullopt), {}};
}

}  // namespace

ServicesOutcome restore_services(Host& host) { return restore_recorded(host, UnremovedRecord::leave_running).outcome; }

Result<ServicesOutcome> restore_services_as_recorded(Host& host) {
  Restore restore = restore_recorded(host, UnremovedRecord::stop_again);
  // Only a failed removal becomes an Error. Missing rights or a refused start come back as a
  // successful Result with a Failed outcome, so callers must look at the state too.
  if (!restore.removed) return Error{restore.removed.error()};
  return std::move(restore.outcome);
}

ServicesOutcome resume_paused_services(Host& host) {
  // This check releases the cleaner lock before restore_services begins with the store's lock;
  // holding it across the call would reverse the lock order. The restore reads the record afresh.
  if (!has_pending_clean_record()) return ServicesOutcome{};
  return restore_services(host);
}

std::vector<ServiceSnapshot> pending_clean_record() {
  // The mutex is not recursive, so code that already holds it must call load_clean_record instead.
  const std::lock_guard<std::mutex> guard(cleaner_lock());
  return load_clean_record();
}

bool has_pending_clean_record() { return !pending_clean_record().empty(); }

}  // namespace tarvex::engine
