#include "engine/tweaks/store/snapshot_engine.hpp"

#include <algorithm>
#include <chrono>

#include "engine/common/diagnostics.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/common/utf8.hpp"
#include "engine/common/watched_lock.hpp"
#include "engine/device/device_facts.hpp"
#include "engine/games/preset_groups.hpp"
#include "engine/tweaks/groups/adapter.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

constexpr const char* k_store_not_saved = "the snapshot store was not saved";

std::uint64_t unix_now() {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

std::optional<GroupId> tracked_id(std::string_view id_text) {
  const auto id = parse_group_id(id_text);
  if (!id || !is_tracked_group(*id)) return std::nullopt;
  return id;
}

bool has_group_snapshots(const GroupSnapshot& record) {
  for (const GroupId id : k_tracked_groups) {
    if (snapshot_field(record, id)->has_value()) return true;
  }
  return false;
}

// One load-change-save of the store under its lock. The disk is brought in
// step with `work` whenever `persist` is called and once more at the end.
class Transaction {
 public:
  Transaction() : lock_(lock_snapshots()) {
    SnapshotFileRead read = read_snapshot_file_as_written();
    unreadable_ = read.state == SnapshotFileState::Unreadable;
    if (read.state == SnapshotFileState::ReadFailed) read_error_ = std::move(read.error);
    on_disk_ = read.store;
    // A revert the file could not record is written with this change.
    take_out_unrecorded_reverts(read);
    known_ = read.store;
    work = std::move(read.store);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() {
    try {
      (void)persist();
    } catch (...) {
    }
  }

  // Succeeds when the file now holds `work` (or, with no group left, is
  // gone). A file that could not be read may hold every previous value there
  // is, so nothing ever replaces or removes it. An unreadable file is set
  // aside before anything replaces it; when that fails it is left alone and
  // nothing is saved.
  Status persist() {
    if (work == on_disk_) {
      // A file read that holds what the run knows, a group it had taken as
      // reverted stored again as the file names it among them.
      if (read_error_.empty() && !unreadable_) forget_unrecorded_reverts();
      return {};
    }
    if (!read_error_.empty()) {
      diagnostic_line("snapshot store: " + read_error_ + "; nothing was saved over it");
      return Error{read_error_};
    }
    if (unreadable_) {
      const Result<std::filesystem::path> moved = set_aside_snapshot_file();
      if (!moved) return Error{moved.error()};
      unreadable_ = false;
    }
    Status status = has_group_snapshots(work) ? save_snapshots(work) : delete_snapshots();
    if (!status) return status;
    on_disk_ = work;
    return {};
  }

  // The read's error when the file could not be read: what it holds is
  // unknown.
  Status readable() const {
    if (!read_error_.empty()) return Error{read_error_};
    return {};
  }

  // Saves the record the file holds once more (as this run knows it), so
  // that a change which could not be undone is made only when the file can
  // still be replaced.
  Status save_again() {
    if (!read_error_.empty()) return Error{read_error_};
    if (!has_group_snapshots(known_)) return {};
    Status saved = save_snapshots(known_);
    if (saved) on_disk_ = known_;
    return saved;
  }

  GroupSnapshot work;

 private:
  std::unique_lock<std::mutex> lock_;
  GroupSnapshot on_disk_;
  GroupSnapshot known_;  // as loaded, less the reverts the file could not record
  bool unreadable_ = false;
  std::string read_error_;  // set when the file could not be read
};

// Entry identity, for merging two snapshots of one group.

bool same_value(const RegSnapshot& a, const RegSnapshot& b) {
  return a.hive == b.hive && iequals_ascii(a.path, b.path) && iequals_ascii(a.name, b.name);
}

template <class Entry, class Same>
void merge_list(std::vector<Entry>& into, const std::vector<Entry>& from, bool replace, Same same) {
  for (const Entry& entry : from) {
    auto found = std::find_if(into.begin(), into.end(), [&](const Entry& e) { return same(e, entry); });
    if (found == into.end()) {
      into.push_back(entry);
    } else if (replace) {
      *found = entry;
    }
  }
}

void merge_app(AppSnapshot& into, const AppSnapshot& from, bool replace) {
  merge_list(into.settings, from.settings, replace,
             [](const SettingSnapshot& a, const SettingSnapshot& b) { return a.path == b.path && a.keys == b.keys; });
  merge_list(into.lines, from.lines, replace, [](const LineSnapshot& a, const LineSnapshot& b) { return a.path == b.path; });
  merge_list(into.regs, from.regs, replace, same_value);
}

// Adds the entries of `from` that `into` lacks; with `replace`, entries both
// hold take the values of `from`.
void merge_snapshot(Snapshot& into, const Snapshot& from, bool replace) {
  merge_list(into.regs, from.regs, replace, same_value);
  if (from.power_plan && (replace || !into.power_plan)) into.power_plan = from.power_plan;
  if (from.power_copy && (replace || !into.power_copy)) into.power_copy = from.power_copy;
  merge_list(into.services, from.services, replace,
             [](const ServiceSnapshot& a, const ServiceSnapshot& b) { return a.name == b.name; });
  merge_list(into.tasks, from.tasks, replace, [](const TaskSnapshot& a, const TaskSnapshot& b) { return a.path == b.path; });
  for (const AppSnapshot& app : from.apps) {
    auto found = std::find_if(into.apps.begin(), into.apps.end(), [&](const AppSnapshot& a) { return a.app == app.app; });
    if (found == into.apps.end()) {
      into.apps.push_back(app);
    } else {
      merge_app(*found, app, replace);
    }
  }
}

// Restore targets: the registry values of the row's items and profiles, and
// whatever the row's hooks declare.
class RestoreScope {
 public:
  explicit RestoreScope(const TweakGroup& row) : row_(row), catalogue_(gathered_items(row)) {}

  bool allows(const RegSnapshot& reg) const { return in_catalogue(reg) || row_.may_restore(RegEntry{reg}); }
  bool allows(const ServiceSnapshot& service) const { return row_.may_restore(ServiceEntry{service}); }
  bool allows(const TaskSnapshot& task) const { return row_.may_restore(TaskEntry{task}); }

  Snapshot restorable_part(const Snapshot& stored) const {
    Snapshot part;
    for (const RegSnapshot& reg : stored.regs) {
      if (allows(reg)) part.regs.push_back(reg);
    }
    if (stored.power_plan && row_.may_restore(PowerPlanEntry{*stored.power_plan})) part.power_plan = stored.power_plan;
    if (stored.power_copy && row_.may_restore(PowerPlanEntry{*stored.power_copy})) part.power_copy = stored.power_copy;
    for (const ServiceSnapshot& service : stored.services) {
      if (allows(service)) part.services.push_back(service);
    }
    for (const TaskSnapshot& task : stored.tasks) {
      if (allows(task)) part.tasks.push_back(task);
    }
    for (const AppSnapshot& app : stored.apps) {
      AppSnapshot kept{app.app, {}, {}, {}};
      for (const SettingSnapshot& setting : app.settings) {
        if (row_.may_restore(AppSettingEntry{app.app, setting})) kept.settings.push_back(setting);
      }
      for (const LineSnapshot& line : app.lines) {
        if (row_.may_restore(AppLineEntry{app.app, line})) kept.lines.push_back(line);
      }
      for (const RegSnapshot& reg : app.regs) {
        if (row_.may_restore(AppRegEntry{app.app, reg})) kept.regs.push_back(reg);
      }
      if (!kept.settings.empty() || !kept.lines.empty() || !kept.regs.empty()) part.apps.push_back(std::move(kept));
    }
    return part;
  }

 private:
  bool in_catalogue(const RegSnapshot& reg) const {
    for (const RegTweak& item : catalogue_) {
      if (item.hive == reg.hive && iequals_ascii(item.path, reg.path) && iequals_ascii(item.name, reg.name)) return true;
    }
    return false;
  }

  const TweakGroup& row_;
  std::vector<RegTweak> catalogue_;
};

// Targets two groups can share (game_mode and gpu write the same capture
// values; services and debloat both stop DiagTrack). The first group to
// capture a target records the user's state; every later holder records that
// same state, and only the last holder to go puts it back.

bool same_target(const RegSnapshot& a, const RegSnapshot& b) { return same_value(a, b); }
bool same_target(const ServiceSnapshot& a, const ServiceSnapshot& b) { return iequals_ascii(a.name, b.name); }
bool same_target(const TaskSnapshot& a, const TaskSnapshot& b) { return iequals_ascii(a.path, b.path); }

std::vector<RegSnapshot>& entries(Snapshot& snapshot, const RegSnapshot&) { return snapshot.regs; }
std::vector<ServiceSnapshot>& entries(Snapshot& snapshot, const ServiceSnapshot&) { return snapshot.services; }
std::vector<TaskSnapshot>& entries(Snapshot& snapshot, const TaskSnapshot&) { return snapshot.tasks; }

void take_previous(RegSnapshot& into, const RegSnapshot& from) { into.previous = from.previous; }
void take_previous(ServiceSnapshot& into, const ServiceSnapshot& from) { into.was_running = from.was_running; }
void take_previous(TaskSnapshot& into, const TaskSnapshot& from) { into.was_enabled = from.was_enabled; }

std::uint64_t applied_at(const GroupSnapshot& work, GroupId id) {
  const auto entry = work.at.find(std::string(group_id_text(id)));
  return entry != work.at.end() ? entry->second : UINT64_MAX;
}

// The record of the same target kept by another stored group that may
// restore it, the earliest applied first; nothing when no other group holds it.
template <class Entry>
Entry* held_elsewhere(GroupSnapshot& work, GroupId self, const Entry& entry, GroupId* holder_id = nullptr) {
  Entry* found = nullptr;
  std::uint64_t found_at = 0;
  for (const GroupId id : k_tracked_groups) {
    std::optional<Snapshot>& field = *snapshot_field(work, id);
    if (id == self || !field) continue;
    const RestoreScope scope(group_row(id));
    for (Entry& held : entries(*field, entry)) {
      if (!same_target(held, entry) || !scope.allows(held)) continue;
      const std::uint64_t at = applied_at(work, id);
      if (!found || at < found_at) {
        found = &held;
        found_at = at;
        if (holder_id) *holder_id = id;
      }
      break;
    }
  }
  return found;
}

// A fresh capture of a target another group holds has read that group's
// value; the user's state is the one that group recorded.
template <class Entry>
void inherit_list(std::vector<Entry>& captured, GroupSnapshot& work, GroupId self) {
  for (Entry& entry : captured) {
    if (const Entry* held = held_elsewhere(work, self, entry)) take_previous(entry, *held);
  }
}

void inherit_held(Snapshot& captured, GroupSnapshot& work, GroupId self) {
  inherit_list(captured.regs, work, self);
  inherit_list(captured.services, work, self);
  inherit_list(captured.tasks, work, self);
}

// Removes from `part` the targets another group still holds: they stay as
// that group has them, and it takes over this group's record when this group
// was applied first (its record is then the user's).
template <class Entry>
void hand_on_list(std::vector<Entry>& part, GroupSnapshot& work, GroupId self) {
  std::erase_if(part, [&](const Entry& entry) {
    GroupId holder = self;
    Entry* held = held_elsewhere(work, self, entry, &holder);
    if (!held) return false;
    if (applied_at(work, self) <= applied_at(work, holder)) take_previous(*held, entry);
    return true;
  });
}

void hand_on_held(Snapshot& part, GroupSnapshot& work, GroupId self) {
  hand_on_list(part.regs, work, self);
  hand_on_list(part.services, work, self);
  hand_on_list(part.tasks, work, self);
}

// A value counts as put back when the write or delete succeeded, or when it
// reads as the recorded value anyway.
bool put_back_value(Host& host, const RegSnapshot& reg) {
  const bool done = reg.previous ? host.reg_write(reg.hive, reg.path, reg.name, *reg.previous)
                                 : host.reg_delete_value(reg.hive, reg.path, reg.name);
  if (done) return true;
  return host.reg_read(reg.hive, reg.path, reg.name) == reg.previous;
}

// The registry half of a put-back: `part`, the group's restore targets less
// those another stored group of the record still holds (handed on to it),
// and `left`, the registry values that could not be put back.
struct PutBack {
  Snapshot part;
  Snapshot left;
};

// Puts the stored registry values back, last first. Entries outside the
// group's restore targets are skipped and not kept.
PutBack put_back_values(Host& host, const TweakGroup& row, GroupId self, const Snapshot& stored,
                        GroupSnapshot& work) {
  PutBack back{RestoreScope(row).restorable_part(stored), {}};
  hand_on_held(back.part, work, self);
  const std::vector<RegSnapshot>& regs = back.part.regs;
  std::vector<bool> failed(regs.size(), false);
  for (std::size_t i = regs.size(); i-- > 0;) failed[i] = !put_back_value(host, regs[i]);
  for (std::size_t i = 0; i < regs.size(); ++i) {
    if (failed[i]) back.left.regs.push_back(regs[i]);
  }
  return back;
}

// Puts the stored values back (registry last first, then the restore hook)
// and answers what could not be put back.
Snapshot put_back(Host& host, const TweakGroup& row, GroupId self, const Snapshot& stored, GroupSnapshot& work) {
  PutBack back = put_back_values(host, row, self, stored, work);
  row.restore(host, back.part, back.left);
  return std::move(back.left);
}

// What a revert still has to put back once its registry values are back:
// the restore hook's entries, and the values that did not go back.
Snapshot left_to_the_hook(const PutBack& back) {
  Snapshot pending = back.part;
  pending.regs = back.left.regs;
  return pending;
}

// The machine's present values of the registry entries a put-back of
// `stored` may write, to write again when the put-back cannot be recorded.
Snapshot present_values(Host& host, const TweakGroup& row, const Snapshot& stored) {
  Snapshot present;
  for (const RegSnapshot& reg : RestoreScope(row).restorable_part(stored).regs) {
    present.regs.push_back(RegSnapshot{reg.hive, reg.path, reg.name, host.reg_read(reg.hive, reg.path, reg.name)});
  }
  return present;
}

// Undoes the registry part of a put-back the store could not record: the
// store still records the group as applied, so those values go back to what
// the machine held. (A restore hook's work, a power scheme deleted, cannot be
// undone; a revert saves the store once more before it starts, for that.)
void write_back(Host& host, const Snapshot& present) {
  for (auto reg = present.regs.rbegin(); reg != present.regs.rend(); ++reg) (void)put_back_value(host, *reg);
}

bool requirement_unmet(const RegTweak& item, const DeviceFacts& facts) {
  return has_requirement(item.requirement) && check_requirement(item.requirement, facts).has_value();
}

std::vector<RegTweak> usable_items(std::vector<RegTweak> items, bool elevated) {
  if (!elevated) {
    std::erase_if(items, [](const RegTweak& item) { return item.needs_admin; });
  }
  return items;
}

// The items less those the user switched off. These are neither written nor
// recorded: a record would make a target two groups share look held by a
// group that leaves it alone, and a revert would write over it.
std::vector<RegTweak> switched_on_items(std::vector<RegTweak> items, const TweakGroup& row,
                                        const SwitchedOffKeys& switched_off) {
  if (switched_off.empty()) return items;
  const std::vector<std::pair<ItemView, std::string>> keys = item_keys(row);
  std::erase_if(items, [&](const RegTweak& item) {
    const ItemView view = item.view();
    const auto pair = std::find_if(keys.begin(), keys.end(), [&](const auto& p) { return p.first == view; });
    return pair != keys.end() && switched_off.contains(pair->second);
  });
  return items;
}

Snapshot capture(Host& host, const TweakGroup& row, const std::vector<RegTweak>& items, const DeviceFacts& facts,
                 bool hooks_run) {
  Snapshot snapshot;
  for (const RegTweak& item : items) {
    if (requirement_unmet(item, facts)) continue;
    snapshot.regs.push_back(RegSnapshot{item.hive, item.path, item.name, host.reg_read(item.hive, item.path, item.name)});
  }
  if (hooks_run) row.capture(host, snapshot);
  return snapshot;
}

// What an apply hook records goes into the group's snapshot in the
// transaction's store and is saved before the hook goes on.
class GroupJournal final : public ApplyJournal {
 public:
  GroupJournal(Transaction& tx, GroupId id) : tx_(tx), id_(id) {}

  bool record(const std::function<void(Snapshot&)>& change) override {
    const GroupSnapshot before = tx_.work;
    const std::string_view id_text = group_id_text(id_);
    const std::optional<Snapshot>& field = *snapshot_field(tx_.work, id_);
    Snapshot snapshot = field.value_or(Snapshot{});
    change(snapshot);
    if (snapshot.empty()) {
      set_group_snapshot(tx_.work, id_text, std::nullopt);
    } else {
      set_group_snapshot(tx_.work, id_text, std::move(snapshot));
    }
    if (tx_.persist()) return true;
    tx_.work = before;
    return false;
  }

 private:
  Transaction& tx_;
  GroupId id_;
};

void write_items(Transaction& tx, Host& host, const TweakGroup& row, GroupId id, const std::vector<RegTweak>& items,
                 const Snapshot* stored, const DeviceFacts& facts, bool hooks_run) {
  for (const RegTweak& item : items) {
    if (requirement_unmet(item, facts)) continue;
    (void)host.reg_write(item.hive, item.path, item.name, item.value);
  }
  if (!hooks_run) return;
  GroupJournal journal(tx, id);
  row.apply(host, stored, journal);
}

// Applies one group inside a transaction; the store's error when its
// previous values could not be saved (nothing is then written). Once the quit
// path has begun nothing is applied, and that is no failure: the user's
// choice stands for the next start. `put_back_first` asks for a fresh capture
// over a stored snapshot (refresh groups, profiles).
Status apply_in(Transaction& tx, Host& host, const TweakGroup& row, GroupId id, std::vector<RegTweak> items,
                const SwitchedOffKeys& switched_off, bool put_back_first) {
  if (quit_gate_closed()) return {};
  const bool elevated = host.is_elevated();
  const bool hooks_run = elevated || row.hooks_without_admin;
  const bool admin_items = std::any_of(items.begin(), items.end(), [](const RegTweak& i) { return i.needs_admin; });
  // Without rights a fresh capture would miss administrator items and hook
  // targets, so a stored snapshot is kept rather than replaced by less.
  const bool can_capture_all = elevated || (row.hooks_without_admin && !admin_items);
  const std::vector<RegTweak> usable = switched_on_items(usable_items(std::move(items), elevated), row, switched_off);
  const DeviceFacts facts = read_device_facts(host);
  const GroupSnapshot before = tx.work;
  const std::optional<Snapshot> existing = *snapshot_field(tx.work, id);
  const std::string_view id_text = group_id_text(id);

  if (existing && !(put_back_first && can_capture_all)) {
    // The first snapshot stays; whatever this apply would write that it does
    // not record yet (items or hook targets that were out of reach at first)
    // is recorded before anything is written.
    Snapshot kept = *existing;
    Snapshot captured = capture(host, row, usable, facts, hooks_run);
    inherit_held(captured, tx.work, id);
    merge_snapshot(kept, captured, false);
    if (kept != *existing) {
      set_group_snapshot(tx.work, id_text, kept);
      if (Status saved = tx.persist(); !saved) {
        tx.work = before;
        return saved;
      }
    }
    // The hooks see the snapshot as it was, so they still make the changes
    // it did not describe (a start without rights recorded no task states).
    write_items(tx, host, row, id, usable, &*existing, facts, hooks_run);
    return {};
  }

  std::optional<Snapshot> left;
  Snapshot present;
  if (existing) {
    present = present_values(host, row, *existing);
    left = put_back(host, row, id, *existing, tx.work);
  }
  Snapshot snapshot = capture(host, row, usable, facts, hooks_run);
  inherit_held(snapshot, tx.work, id);
  // Values that could not be put back keep their older record.
  if (left) merge_snapshot(snapshot, *left, true);
  if (!snapshot.empty()) {
    set_group_snapshot(tx.work, id_text, snapshot);
    // Nothing is written unless its previous values are safely on disk.
    if (Status saved = tx.persist(); !saved) {
      tx.work = before;
      if (existing) write_back(host, present);
      return saved;
    }
  }
  write_items(tx, host, row, id, usable, nullptr, facts, hooks_run);
  return {};
}

void restore_in(Transaction& tx, Host& host, const TweakGroup& row, GroupId id) {
  const std::string_view id_text = group_id_text(id);
  const Snapshot* stored = group_snapshot(tx.work, id_text);
  if (!stored) {
    set_group_snapshot(tx.work, id_text, std::nullopt);
    return;
  }
  const Snapshot existing = *stored;
  Snapshot left = put_back(host, row, id, existing, tx.work);
  set_group_snapshot(tx.work, id_text, left.empty() ? std::nullopt : std::optional<Snapshot>(std::move(left)));
}

const GroupProfile* find_profile(const TweakGroup& row, std::string_view profile_id) {
  for (const GroupProfile& profile : row.profiles()) {
    if (profile.id == profile_id) return &profile;
  }
  return nullptr;
}

}  // namespace

std::unique_lock<std::mutex> lock_snapshots() {
  // std::mutex has no poisoned state: a holder that threw has released it.
  static std::mutex store_lock;
  return lock_watched(store_lock);
}

const Snapshot* group_snapshot(const GroupSnapshot& record, std::string_view id_text) {
  const auto id = tracked_id(id_text);
  if (!id) return nullptr;
  const std::optional<Snapshot>& field = *snapshot_field(record, *id);
  return field ? &*field : nullptr;
}

void set_group_snapshot(GroupSnapshot& record, std::string_view id_text, std::optional<Snapshot> value) {
  const auto id = tracked_id(id_text);
  if (!value) {
    if (const auto entry = record.at.find(std::string(id_text)); entry != record.at.end()) record.at.erase(entry);
    if (id) snapshot_field(record, *id)->reset();
    return;
  }
  if (!id) return;
  record.at.try_emplace(std::string(id_text), unix_now());
  *snapshot_field(record, *id) = std::move(*value);
}

std::vector<std::pair<GroupId, Snapshot>> applied_groups(const GroupSnapshot& record) {
  std::vector<std::pair<GroupId, Snapshot>> groups;
  for (const GroupId id : k_tracked_groups) {
    if (const auto& field = *snapshot_field(record, id)) groups.emplace_back(id, *field);
  }
  return groups;
}

std::optional<std::uint64_t> seconds_since_applied(const GroupSnapshot& record, std::string_view id_text) {
  const auto entry = record.at.find(std::string(id_text));
  if (entry == record.at.end()) return std::nullopt;
  const std::uint64_t now = unix_now();
  return now > entry->second ? now - entry->second : 0;
}

std::vector<std::string> services_held_stopped(const GroupSnapshot& record) {
  std::vector<std::string> names;
  for (const auto& [id, snapshot] : applied_groups(record)) {
    const RestoreScope scope(group_row(id));
    for (const ServiceSnapshot& service : snapshot.services) {
      if (scope.allows(service)) names.push_back(service.name);
    }
  }
  return names;
}

namespace {

Status apply_row_with(Host& host, const TweakGroup& row, std::vector<RegTweak> items,
                      const SwitchedOffKeys& switched_off, bool put_back_first) {
  const auto id = tracked_id(row.id);
  if (!row.tracked || !id) return Error{"not a tracked group: " + std::string(row.id)};
  try {
    Transaction tx;
    return apply_in(tx, host, row, *id, std::move(items), switched_off, put_back_first);
  } catch (...) {
    return Error{k_store_not_saved};
  }
}

}  // namespace

namespace engine_rows {

bool apply_row_items(Host& host, const TweakGroup& row, std::vector<RegTweak> items, bool put_back_first) {
  return apply_row_with(host, row, std::move(items), {}, put_back_first).ok();
}

bool apply_row(Host& host, const TweakGroup& row, const SwitchedOffKeys& switched_off) {
  return apply_row_with(host, row, row.items(), switched_off, row.refresh_on_reapply).ok();
}

void restore_row(Host& host, const TweakGroup& row) {
  const auto id = tracked_id(row.id);
  try {
    Transaction tx;
    if (id) {
      restore_in(tx, host, row, *id);
    } else {
      set_group_snapshot(tx.work, row.id, std::nullopt);
    }
  } catch (...) {
  }
}

}  // namespace engine_rows

bool apply_group(Host& host, std::string_view id_text, const SwitchedOffKeys& switched_off) {
  return apply_group_recorded(host, id_text, switched_off).ok();
}

Status apply_group_recorded(Host& host, std::string_view id_text, const SwitchedOffKeys& switched_off) {
  const TweakGroup& row = group_row(id_text);
  return apply_row_with(host, row, row.items(), switched_off, row.refresh_on_reapply);
}

namespace {

// A text that names no tracked group only loses its `at` entry.
void restore_text(Transaction& tx, Host& host, std::string_view id_text) {
  if (const auto id = tracked_id(id_text)) {
    restore_in(tx, host, group_row(*id), *id);
  } else {
    set_group_snapshot(tx.work, id_text, std::nullopt);
  }
}

}  // namespace

Status restore_group_recorded(Host& host, std::string_view id_text) {
  try {
    Transaction tx;
    if (Status readable = tx.readable(); !readable) return readable;
    const std::optional<GroupId> id = tracked_id(id_text);
    const Snapshot* stored = group_snapshot(tx.work, id_text);
    if (!id || !stored) {
      set_group_snapshot(tx.work, id_text, std::nullopt);
      return tx.persist();
    }
    if (Status writable = tx.save_again(); !writable) return writable;
    const TweakGroup& row = group_row(*id);
    const GroupSnapshot before = tx.work;
    const Snapshot existing = *stored;
    const Snapshot present = present_values(host, row, existing);
    const PutBack back = put_back_values(host, row, *id, existing, tx.work);
    // What the restore hook does (a power scheme deleted, services started)
    // cannot be taken back, so the values are recorded as back before it
    // runs: a store that cannot record that has them written back, and the
    // machine keeps the group as the store does.
    const Snapshot pending = left_to_the_hook(back);
    set_group_snapshot(tx.work, id_text, pending.empty() ? std::nullopt : std::optional<Snapshot>(pending));
    if (Status saved = tx.persist(); !saved) {
      tx.work = before;
      write_back(host, present);
      return saved;
    }
    Snapshot left = back.left;
    row.restore(host, back.part, left);
    const std::optional<Snapshot> kept = left.empty() ? std::nullopt : std::optional<Snapshot>(std::move(left));
    set_group_snapshot(tx.work, id_text, kept);
    // The revert stands. A file that cannot record the rest keeps entries of
    // values the machine holds again; the run reads it as reverted until the
    // next change writes it so.
    if (Status saved = tx.persist(); !saved) {
      if (!pending.empty()) remember_unrecorded_revert(*id, pending, kept);
      diagnostic_line("snapshot store: " + std::string(id_text) + " reverted, its end not recorded: " + saved.error());
    }
    return {};
  } catch (...) {
    return Error{k_store_not_saved};
  }
}

Status save_snapshot_store_again() {
  try {
    Transaction tx;
    return tx.save_again();
  } catch (...) {
    return Error{k_store_not_saved};
  }
}

void restore_group(Host& host, std::string_view id_text) {
  const Status reverted = restore_group_recorded(host, id_text);
  if (!reverted) diagnostic_line("snapshot store: " + std::string(id_text) + " not reverted: " + reverted.error());
}

void restore_all_groups(Host& host) {
  try {
    Transaction tx;
    const auto applied = applied_groups(tx.work);
    for (auto it = applied.rbegin(); it != applied.rend(); ++it) restore_in(tx, host, group_row(it->first), it->first);
    // What is left is only what could not be put back; `at` entries of
    // groups without a snapshot go.
    std::erase_if(tx.work.at, [&](const auto& entry) { return group_snapshot(tx.work, entry.first) == nullptr; });
    if (const Status saved = tx.persist(); !saved) {
      diagnostic_line("snapshot store: groups put back but not recorded: " + saved.error());
    }
  } catch (...) {
  }
}

std::vector<GroupId> apply_groups(Host& host, const GameProfile& preset, const SwitchedOffFor& switched_off) {
  std::vector<GroupId> applied;
  try {
    Transaction tx;
    for (const GroupId id : preset_groups_to_apply(preset, tx.work)) {
      const TweakGroup& row = group_row(id);
      // A group whose previous values the store could not record wrote
      // nothing: the preset does not hold it.
      const SwitchedOffKeys off = switched_off ? switched_off(group_id_text(id)) : SwitchedOffKeys{};
      if (Status done = apply_in(tx, host, row, id, row.items(), off, row.refresh_on_reapply); done) {
        applied.push_back(id);
      } else {
        diagnostic_line("snapshot store: " + std::string(group_id_text(id)) + " not applied: " + done.error());
      }
    }
  } catch (...) {
  }
  return applied;
}

void restore_groups(Host& host, const std::vector<std::string>& id_texts) {
  try {
    Transaction tx;
    for (auto text = id_texts.rbegin(); text != id_texts.rend(); ++text) restore_text(tx, host, *text);
  } catch (...) {
  }
}

bool apply_group_profile(Host& host, std::string_view id_text, const GroupProfile& profile,
                         std::optional<std::string_view> application_name) {
  const TweakGroup& row = group_row(id_text);
  const auto id = tracked_id(id_text);
  if (!row.tracked || !id) return false;
  const GroupProfile* own = find_profile(row, profile.id);
  if (!own) return false;
  try {
    Transaction tx;
    (void)apply_in(tx, host, row, *id, own->items(application_name), {}, true);
  } catch (...) {
  }
  return true;
}

bool tune_adapter(Host& host, std::string_view subkey) {
  if (!is_adapter_subkey(subkey)) return false;
  // Driver keys lie under HKLM: without rights nothing could be written, and
  // a snapshot stored anyway would claim a tuning that never happened.
  if (!host.is_elevated()) return false;
  try {
    Transaction tx;
    if (quit_gate_closed() || adapter_plan(host, subkey).empty()) return false;
    const TweakGroup& row = group_row(GroupId::adapter);
    const GroupSnapshot before = tx.work;
    Snapshot left;
    Snapshot present;
    if (const Snapshot* stored = group_snapshot(tx.work, "adapter")) {
      present = present_values(host, row, *stored);
      left = put_back(host, row, GroupId::adapter, Snapshot(*stored), tx.work);
    }
    const std::vector<NicKeyChange> plan = adapter_plan(host, subkey);
    Snapshot tuned;
    for (const NicKeyChange& change : plan) {
      tuned.regs.push_back(RegSnapshot{Hive::Hklm, change.path, change.keyword, change.previous});
    }
    merge_snapshot(tuned, left, true);
    if (tuned.empty()) return false;
    set_group_snapshot(tx.work, "adapter", tuned);
    if (!tx.persist()) {
      tx.work = before;
      write_back(host, present);
      return false;
    }
    // True only when a value really changed: a write refused is no tuning,
    // whatever the plan said, and its record goes again.
    bool changed = false;
    for (const NicKeyChange& change : plan) changed |= host.reg_write(Hive::Hklm, change.path, change.keyword, change.value);
    if (!changed) set_group_snapshot(tx.work, "adapter", left.empty() ? std::nullopt : std::optional<Snapshot>(left));
    return changed;
  } catch (...) {
    return false;
  }
}

}  // namespace tarvex::engine
