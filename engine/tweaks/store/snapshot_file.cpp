/*
 * Turns a GroupSnapshot into compact JSON on disk and back, and corrects what is read by the
 * reverts this run made but could not write down. Writing goes from snapshots_to_json through
 * small per-record builders to write_atomic. Reading goes through matching per-record readers,
 * where one bad value anywhere rejects the whole document. A valid store then passes through
 * take_out_unrecorded_reverts, which compares it with g_unrecorded, the one piece of state shared
 * between calls and guarded by its mutex. That memory is tied to a file path, and a successful
 * save or delete of the same file clears it.
 */
#include "engine/tweaks/store/snapshot_file.hpp"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/json/strict_json.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/state_file_table.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"

namespace tarvex::engine {
namespace {

using json::Json;
using json::ObjectReader;
using json::Value;

std::mutex g_unrecorded_lock;  // guards g_unrecorded; a leaf
// Empty while nothing is remembered. It holds the reverts of one file at a time, since
// snapshot_path() is computed afresh and may name another file later.
std::optional<UnrecordedReverts> g_unrecorded;

// A save of the file landed: it holds what this run knows.
void forget_unrecorded_reverts_of(const std::filesystem::path& file) {
  const std::lock_guard guard(g_unrecorded_lock);
  // The path is compared because the memory may belong to another file, whose records this save
  // did not touch.
  if (g_unrecorded && g_unrecorded->file == file) g_unrecorded.reset();
}

// These spellings are the ones read_reg accepts, with case; changing one here alone would make the
// whole file unreadable.
const char* hive_text(Hive hive) { return hive == Hive::Hklm ? "Hklm" : "Hkcu"; }

// Null stands for no previous value. Otherwise the single member's name carries the type: a dword
// of 5 becomes {"Dword":5}, and the text "5" becomes {"Sz":"5"}, so the two stay distinct when
// read back.
Json reg_value_json(const std::optional<RegValue>& value) {
  if (!value) return nullptr;
  Json object = Json::object();
  if (value->is_dword()) {
    object["Dword"] = value->as_dword();
  } else {
    object["Sz"] = value->as_sz();
  }
  return object;
}

Json regs_json(const std::vector<RegSnapshot>& regs) {
  Json list = Json::array();
  for (const RegSnapshot& reg : regs) {
    Json object = Json::object();
    object["hive"] = hive_text(reg.hive);
    object["path"] = reg.path;
    object["name"] = reg.name;
    object["previous"] = reg_value_json(reg.previous);
    list.push_back(std::move(object));
  }
  return list;
}

Json app_json(const AppSnapshot& app) {
  Json settings = Json::array();
  for (const SettingSnapshot& setting : app.settings) {
    Json object = Json::object();
    object["path"] = setting.path;
    object["keys"] = setting.keys;
    // Three states have to survive here: true, false and no previous value. Writing null for the
    // last keeps it apart from false.
    object["previous"] = setting.previous ? Json(*setting.previous) : Json(nullptr);
    settings.push_back(std::move(object));
  }
  Json lines = Json::array();
  for (const LineSnapshot& line : app.lines) {
    Json object = Json::object();
    object["path"] = line.path;
    object["created"] = line.created;
    object["added"] = line.added;
    lines.push_back(std::move(object));
  }
  Json object = Json::object();
  object["app"] = app.app;
  object["settings"] = std::move(settings);
  object["lines"] = std::move(lines);
  object["regs"] = regs_json(app.regs);
  return object;
}

Json snapshot_json(const Snapshot& snapshot) {
  Json services = Json::array();
  for (const ServiceSnapshot& service : snapshot.services) {
    Json object = Json::object();
    object["name"] = service.name;
    object["was_running"] = service.was_running;
    services.push_back(std::move(object));
  }
  Json tasks = Json::array();
  for (const TaskSnapshot& task : snapshot.tasks) {
    Json object = Json::object();
    object["path"] = task.path;
    object["was_enabled"] = task.was_enabled;
    tasks.push_back(std::move(object));
  }
  Json apps = Json::array();
  for (const AppSnapshot& app : snapshot.apps) apps.push_back(app_json(app));

  Json object = Json::object();
  object["regs"] = regs_json(snapshot.regs);
  object["power_plan"] = snapshot.power_plan ? Json(*snapshot.power_plan) : Json(nullptr);
  object["services"] = std::move(services);
  object["tasks"] = std::move(tasks);
  object["apps"] = std::move(apps);
  // Written only while set, so that every other snapshot is written as
  // before and older readers, which skip unknown members, read it unchanged.
  if (snapshot.power_copy) object["power_copy"] = *snapshot.power_copy;
  return object;
}

// Reading. Every reader answers nothing on the first violation it meets.

std::optional<RegValue> read_reg_value(const Value& value) {
  // Exactly one member is accepted, so an object with both "Dword" and "Sz" is refused rather than
  // one of them being picked.
  if (!value.is_object() || value.members.size() != 1) return std::nullopt;
  const auto& [name, inner] = value.members.front();
  if (name == "Dword") {
    const auto dword = json::as_u32(inner);
    if (!dword) return std::nullopt;
    return RegValue::dword(*dword);
  }
  if (name == "Sz") {
    auto text = json::as_string(inner);
    if (!text) return std::nullopt;
    return RegValue::sz(std::move(*text));
  }
  return std::nullopt;
}

std::optional<RegSnapshot> read_reg(const Value& value) {
  ObjectReader reader(value);
  RegSnapshot reg;
  std::string hive;
  reader.required("hive", hive);
  reader.required("path", reg.path);
  reader.required("name", reg.name);
  // Missing and null both mean there was no previous value.
  if (const Value* previous = reader.find("previous"); previous && !previous->is_null()) {
    reg.previous = read_reg_value(*previous);
    // A value that is present but malformed has to fail the record. Left as it is, the empty
    // optional would pass for "no previous value".
    if (!reg.previous) reader.fail();
  }
  if (hive == "Hkcu") {
    reg.hive = Hive::Hkcu;
  } else if (hive == "Hklm") {
    reg.hive = Hive::Hklm;
  } else {
    // This also catches a missing hive, which leaves the text empty. reg.hive is therefore set
    // from the file whenever a record is returned.
    reader.fail();
  }
  if (!reader.ok()) return std::nullopt;
  return reg;
}

// A null pointer or a non-array gives false. On a bad element, out keeps the items read before it,
// so callers drop the whole record on false instead of using a partial list.
template <class Item, class Read>
bool read_list(const Value* value, std::vector<Item>& out, Read read) {
  if (!value || !value->is_array()) return false;
  for (const Value& element : value->items) {
    auto item = read(element);
    if (!item) return false;
    out.push_back(std::move(*item));
  }
  return true;
}

// A list member that may be missing (empty then) but never null.
template <class Item, class Read>
bool read_optional_list(ObjectReader& reader, std::string_view name, std::vector<Item>& out, Read read) {
  const Value* value = reader.find(name);
  // The reader's state is checked before the pointer, so that a null pointer below can only mean
  // the member is missing and not that the lookup failed.
  if (!reader.ok()) return false;
  if (!value) return true;
  return read_list(value, out, read);
}

std::optional<ServiceSnapshot> read_service(const Value& value) {
  ObjectReader reader(value);
  ServiceSnapshot service;
  reader.required("name", service.name);
  reader.required("was_running", service.was_running);
  if (!reader.ok()) return std::nullopt;
  return service;
}

std::optional<TaskSnapshot> read_task(const Value& value) {
  ObjectReader reader(value);
  TaskSnapshot task;
  reader.required("path", task.path);
  reader.required("was_enabled", task.was_enabled);
  if (!reader.ok()) return std::nullopt;
  return task;
}

std::optional<SettingSnapshot> read_setting(const Value& value) {
  ObjectReader reader(value);
  SettingSnapshot setting;
  reader.required("path", setting.path);
  reader.required("keys", setting.keys);
  if (const Value* previous = reader.find("previous"); previous && !previous->is_null()) {
    setting.previous = json::as_bool(*previous);
    // Anything but a boolean or null fails the setting, for the same reason as in read_reg.
    if (!setting.previous) reader.fail();
  }
  if (!reader.ok()) return std::nullopt;
  return setting;
}

std::optional<LineSnapshot> read_line(const Value& value) {
  ObjectReader reader(value);
  LineSnapshot line;
  reader.required("path", line.path);
  reader.required("created", line.created);
  reader.required("added", line.added);
  if (!reader.ok()) return std::nullopt;
  return line;
}

std::optional<AppSnapshot> read_app(const Value& value) {
  ObjectReader reader(value);
  AppSnapshot app;
  reader.required("app", app.app);
  const Value* settings = reader.require("settings");
  const Value* lines = reader.require("lines");
  const Value* regs = reader.require("regs");
  // Checked before the lists are walked, so a missing member ends the reading here.
  if (!reader.ok()) return std::nullopt;
  if (!read_list(settings, app.settings, read_setting) || !read_list(lines, app.lines, read_line) ||
      !read_list(regs, app.regs, read_reg)) {
    return std::nullopt;
  }
  return app;
}

// A text member that may be missing or null (absent then).
bool read_optional_text(const Value* value, std::optional<std::string>& out) {
  if (!value || value->is_null()) return true;
  out = json::as_string(*value);
  // A value of another type leaves out empty and gives false, which tells it from the absent case
  // above, where out is empty but the answer is true.
  return out.has_value();
}

std::optional<Snapshot> read_snapshot(const Value& value) {
  ObjectReader reader(value);
  Snapshot snapshot;
  const Value* regs = reader.require("regs");
  const Value* services = reader.require("services");
  const Value* power_plan = reader.find("power_plan");
  if (!reader.ok()) return std::nullopt;
  if (!read_list(regs, snapshot.regs, read_reg) || !read_list(services, snapshot.services, read_service)) {
    return std::nullopt;
  }
  if (!read_optional_text(power_plan, snapshot.power_plan)) return std::nullopt;
  const Value* power_copy = reader.find("power_copy");
  if (!reader.ok() || !read_optional_text(power_copy, snapshot.power_copy)) return std::nullopt;
  if (!read_optional_list(reader, "tasks", snapshot.tasks, read_task) ||
      !read_optional_list(reader, "apps", snapshot.apps, read_app)) {
    return std::nullopt;
  }
  return snapshot;
}

std::optional<GroupSnapshot> read_store(const Value& root) {
  ObjectReader reader(root);
  GroupSnapshot store;
  for (const GroupId id : k_tracked_groups) {
    const Value* member = reader.find(group_id_text(id));
    if (!reader.ok()) return std::nullopt;
    // A group that is missing or null stays empty in the store; one that is present but malformed
    // rejects every group with it.
    if (!member || member->is_null()) continue;
    auto snapshot = read_snapshot(*member);
    if (!snapshot) return std::nullopt;
    *snapshot_field(store, id) = std::move(*snapshot);
  }
  const Value* at = reader.find("at");
  if (!reader.ok()) return std::nullopt;
  if (at) {
    // "at" may be missing, but a null is refused here, unlike a null group.
    if (!at->is_object()) return std::nullopt;
    for (const auto& [name, value] : at->members) {
      const auto seconds = json::as_u64(value);
      if (!seconds) return std::nullopt;
      // Names are not checked against k_tracked_groups; an entry under another name is kept and
      // written out again by snapshots_to_json.
      store.at[name] = *seconds;
    }
  }
  return store;
}

}  // namespace

std::filesystem::path snapshot_path() { return state_file_path(StateFile::snapshot_store); }

std::string snapshots_to_json(const GroupSnapshot& store) {
  Json root = Json::object();
  for (const GroupId id : k_tracked_groups) {
    const std::optional<Snapshot>& snapshot = *snapshot_field(store, id);
    // A group without a snapshot is written as null, which read_store takes as empty, so the round
    // trip keeps it.
    root[std::string(group_id_text(id))] = snapshot ? snapshot_json(*snapshot) : Json(nullptr);
  }
  Json at = Json::object();
  for (const auto& [name, seconds] : store.at) at[name] = seconds;
  root["at"] = std::move(at);
  return json::write_compact(root);
}

std::optional<GroupSnapshot> snapshots_from_json(std::string_view bytes) {
  return json::read_document(bytes, read_store);
}

SnapshotFileRead read_snapshot_file_as_written() {
  StateFileRead<GroupSnapshot> read = read_state_file<GroupSnapshot>(snapshot_path(), snapshots_from_json);
  return SnapshotFileRead{std::move(read.value), read.state, std::move(read.error)};
}

// The first lock only finds out whether there is anything to do, which spares computing the path.
// The path is computed with the lock released, keeping the mutex a leaf, so g_unrecorded has to be
// tested again under the second lock: another thread may have changed it in between.
void take_out_unrecorded_reverts(SnapshotFileRead& read) {
  if (read.state != SnapshotFileState::Valid) return;
  {
    const std::lock_guard guard(g_unrecorded_lock);
    if (!g_unrecorded) return;
  }
  const std::filesystem::path file = snapshot_path();
  const std::lock_guard guard(g_unrecorded_lock);
  if (!g_unrecorded || g_unrecorded->file != file) return;
  // A group the file names otherwise was written since: its memory goes.
  std::erase_if(g_unrecorded->groups, [&](const UnrecordedRevert& revert) {
    std::optional<Snapshot>& field = *snapshot_field(read.store, revert.id);
    // Say a group was recorded as A and its revert left nothing. If the file still holds A, the
    // group is emptied in the store; if it now holds B, B stands and the memory is dropped.
    if (field != revert.recorded) return true;
    field = revert.left;
    // The group's entry in "at" goes only when nothing is left of it; a partial revert keeps its
    // time.
    if (!field) read.store.at.erase(std::string(group_id_text(revert.id)));
    // The entry is kept because the file itself is unchanged, and the next read needs the same
    // correction.
    return false;
  });
}

// recorded must equal what the file holds for the group, since take_out_unrecorded_reverts matches
// on equality and otherwise discards the entry.
void remember_unrecorded_revert(GroupId id, const Snapshot& recorded, std::optional<Snapshot> left) {
  const std::filesystem::path file = snapshot_path();
  const std::lock_guard guard(g_unrecorded_lock);
  // Reverts remembered for a different file are discarded here as a whole.
  if (!g_unrecorded || g_unrecorded->file != file) g_unrecorded = UnrecordedReverts{file, {}};
  // Leaves at most one entry per group, so a later revert of the same group replaces the earlier
  // one.
  std::erase_if(g_unrecorded->groups, [&](const UnrecordedRevert& revert) { return revert.id == id; });
  g_unrecorded->groups.push_back({id, recorded, std::move(left)});
}

void forget_unrecorded_reverts() {
  {
    const std::lock_guard guard(g_unrecorded_lock);
    if (!g_unrecorded) return;
  }
  forget_unrecorded_reverts_of(snapshot_path());
}

std::optional<UnrecordedReverts> unrecorded_reverts() {
  const std::lock_guard guard(g_unrecorded_lock);
  // Returns a copy made under the lock, so the caller can keep it while other threads change the
  // original.
  return g_unrecorded;
}

void set_unrecorded_reverts(std::optional<UnrecordedReverts> reverts) {
  const std::lock_guard guard(g_unrecorded_lock);
  g_unrecorded = std::move(reverts);
}

SnapshotFileRead read_snapshot_file() {
  SnapshotFileRead read = read_snapshot_file_as_written();
  take_out_unrecorded_reverts(read);
  return read;
}

// Drops the state and the error, so a caller that must tell a missing file from an unreadable one
// needs read_snapshot_file.
GroupSnapshot load_snapshots() { return read_snapshot_file().store; }

// The store passed in should already have the remembered reverts taken out, as load_snapshots
// gives it. After a successful save they are forgotten, and a stale group written here would then
// be read as current.
Status save_snapshots(const GroupSnapshot& store) {
  const std::filesystem::path file = snapshot_path();
  Status saved = write_atomic(file, snapshots_to_json(store));
  // Only after a successful write: when it fails, the file may still hold the old records and
  // reads go on needing the correction. The path is taken once, so the file written and the file
  // forgotten are the same.
  if (saved) forget_unrecorded_reverts_of(file);
  return saved;
}

Status delete_snapshots() {
  const std::filesystem::path file = snapshot_path();
  Status removed = remove_state_file(file);
  // With the file gone there are no records left to correct; if the removal failed, the memory
  // stays.
  if (removed) forget_unrecorded_reverts_of(file);
  return removed;
}

// Does not clear g_unrecorded itself. What stays there has no effect until a valid file is read at
// that path, and then each group is compared before it is changed.
Result<std::filesystem::path> set_aside_snapshot_file() { return set_aside_unreadable_file(snapshot_path()); }

}  // namespace tarvex::engine
