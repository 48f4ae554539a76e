#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/tweaks/groups/group_id.hpp"
#include "engine/tweaks/groups/tweak_item.hpp"
#include "engine/tweaks/host/host.hpp"
#include "engine/tweaks/store/snapshot_records.hpp"

namespace tarvex::engine {

// Hooks do the work of a group that is not a plain registry item. The engine
// calls them under the snapshot-store lock, in this order:
//   fresh apply: record items, capture, save the snapshot, write items, apply
//   revert:      put back the recorded registry values (last first), restore
// Hooks touch the machine only through the host; what else they need they
// read themselves (the apps group its process-wide selection). They report
// nothing, except what a restore could not put back.

// Appends to `snapshot` the previous state of everything the apply hook will
// change (registry entries go after the items' entries in `regs`).
using CaptureHook = void (*)(Host& host, Snapshot& snapshot);

// Lets an apply hook record what it makes before it goes on, for what a
// kill midway would otherwise leave behind unrecognised (a copied power
// scheme before it is named).
class ApplyJournal {
 public:
  // Changes the group's stored snapshot and saves the store; false, with the
  // snapshot as it was, when the store could not be saved.
  virtual bool record(const std::function<void(Snapshot&)>& change) = 0;

 protected:
  ~ApplyJournal() = default;
};

// Makes the changes. `stored` is nothing on a fresh apply and the kept
// snapshot on a re-apply of a group that is not captured afresh.
using ApplyHook = void (*)(Host& host, const Snapshot* stored, ApplyJournal& journal);

// Undoes the apply hook from `stored`, which holds only entries the group may
// restore (see MayRestore). Appends to `not_restored` every entry it could
// not put back; those stay stored so that a later (elevated) run can finish.
using RestoreHook = void (*)(Host& host, const Snapshot& stored, Snapshot& not_restored);

using ItemsFn = std::vector<RegTweak> (*)();
using ProfileItemsFn = std::vector<RegTweak> (*)(std::optional<std::string_view> application_name);
using NeedsAdminFn = bool (*)();

// One entry of a stored snapshot, as a restore is about to put it back.
struct RegEntry {
  const RegSnapshot& reg;
};
struct PowerPlanEntry {
  const std::string& guid;
};
struct ServiceEntry {
  const ServiceSnapshot& service;
};
struct TaskEntry {
  const TaskSnapshot& task;
};
struct AppSettingEntry {
  const std::string& app;
  const SettingSnapshot& setting;
};
struct AppLineEntry {
  const std::string& app;
  const LineSnapshot& line;
};
struct AppRegEntry {
  const std::string& app;
  const RegSnapshot& reg;
};
using RestoreEntry =
    std::variant<RegEntry, PowerPlanEntry, ServiceEntry, TaskEntry, AppSettingEntry, AppLineEntry, AppRegEntry>;

// The snapshot file can be edited by the user, and an elevated process writes
// what it says. A restore therefore puts back only what the group itself
// could have changed: registry values of its items and profiles (checked by
// the engine) and whatever this predicate accepts, the targets of the
// group's hooks. Everything else is skipped and dropped from the store.
using MayRestore = bool (*)(const RestoreEntry& entry);

// An alternative item list of a group (only network has them).
struct GroupProfile {
  std::string_view id;
  std::string_view label;
  ProfileItemsFn items;
};

using ProfilesFn = std::span<const GroupProfile> (*)();

// One row of the group table, never changed at run time.
struct TweakGroup {
  std::string_view id;  // empty in the fallback row
  ProfilesFn profiles;
  NeedsAdminFn needs_admin;
  ItemsFn items;  // in the order they are written
  CaptureHook capture;
  ApplyHook apply;
  RestoreHook restore;
  bool tracked;              // has a snapshot field and goes through the engine
  bool refresh_on_reapply;   // a re-apply puts the values back and captures afresh
  bool hooks_without_admin;  // capture and apply also run when not elevated
  MayRestore may_restore;    // the hooks' restore targets
};

// Thirteen rows in GroupId order, then the fallback row.
extern const std::array<TweakGroup, k_group_count + 1> TWEAK_GROUPS;

// The row of that id text (exact bytes); the fallback row for any other text.
const TweakGroup& group_row(std::string_view id_text);
const TweakGroup& group_row(GroupId id);

// The row's profiles; none for every id but network and for unknown texts.
std::span<const GroupProfile> group_profiles(std::string_view id_text);

// The row's needs_admin answer; false for unknown texts.
bool group_needs_admin(std::string_view id_text);

// Removes, in place and keeping order, every text that is no group id.
void known_group_ids(std::vector<std::string>& ids);

// Shared bodies for rows and group files.
std::vector<RegTweak> no_items();
std::span<const GroupProfile> no_profiles();
bool always_needs_admin();
bool never_needs_admin();
void no_capture(Host& host, Snapshot& snapshot);
void no_apply(Host& host, const Snapshot* stored, ApplyJournal& journal);
void no_restore(Host& host, const Snapshot& stored, Snapshot& not_restored);
bool no_hook_targets(const RestoreEntry& entry);

// True only when the list is not empty and every item needs administrator rights.
bool every_item_needs_admin(const std::vector<RegTweak>& items);

}  // namespace tarvex::engine
