#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/games/game_profile.hpp"
#include "engine/tweaks/groups/group_table.hpp"
#include "engine/tweaks/host/host.hpp"
#include "engine/tweaks/store/snapshot_records.hpp"

namespace tarvex::engine {

// Tweak keys the user switched off: neither recorded nor written, so a
// target another group shares is held only by the group that writes it.
using SwitchedOffKeys = std::set<std::string, std::less<>>;
// The tweaks the user switched off in a group, by the group's id text.
using SwitchedOffFor = std::function<SwitchedOffKeys(std::string_view group)>;

// The store lock: one process-wide mutex guarding tweaks-snapshot.json,
// held from the load to the save of every operation below, registry writes
// and hooks included. Lock order: the game-profile book's lock first, this
// one second, the cleaner's lock (cleaner_lock, taken by a services capture
// and by a pause's restore) third; beyond those, only leaf locks are taken
// while this one is held. Taken through lock_watched, so a test can tell
// that a second change waits for it.
std::unique_lock<std::mutex> lock_snapshots();

// Record functions: they work on a loaded record and take no lock.

// The stored snapshot of a tracked group; nullptr for any other text.
const Snapshot* group_snapshot(const GroupSnapshot& record, std::string_view id_text);

// Stores (keeping an existing `at` time, else now) or clears (with its `at`
// entry) a group's snapshot.
void set_group_snapshot(GroupSnapshot& record, std::string_view id_text, std::optional<Snapshot> value);

// Every stored group with its snapshot, in table order.
std::vector<std::pair<GroupId, Snapshot>> applied_groups(const GroupSnapshot& record);

// Seconds since the group's `at` time (0 when that lies ahead); nothing when
// it has no entry.
std::optional<std::uint64_t> seconds_since_applied(const GroupSnapshot& record, std::string_view id_text);

// The services the stored groups keep stopped while they are on: each service
// entry of a stored group that its row may restore, as the record names it.
std::vector<std::string> services_held_stopped(const GroupSnapshot& record);

// Engine operations. Each is one transaction under the store lock on the
// host it is given; none fails or throws.
// - A group's snapshot is on disk before its first write, so a crash midway
//   leaves a record that restores the machine; when it cannot be saved (a
//   file that could not be read, which is then never replaced; an
//   unreadable file that cannot be set aside; a failed write) the group
//   writes nothing, and the reason is logged.
// - A refresh puts the stored values back before its fresh capture; when the
//   store cannot record that capture, what it put back goes back to the
//   values the machine held, so a failed apply leaves the machine as it was.
// - A re-apply never stores less than it found: without rights a refresh is
//   not done, and values a re-apply writes that the kept snapshot lacks are
//   recorded first.
// - What an apply hook makes that a kill could leave behind unrecognised (a
//   copied power scheme before it is named) it records through its journal,
//   saved before it goes on.
// - A revert keeps what it could not put back (the group stays stored) and
//   writes only the group's own targets (TweakGroup::may_restore).
// - Targets two groups share (registry values, services, tasks) keep the
//   user's state: a group capturing a target another stored group holds
//   records that group's record, and a revert leaves a target another group
//   still holds as it is, handing its record on, so the last group out puts
//   the user's state back whatever the order.

// Applies a tracked group (false, without locking, for any other text);
// false also when its previous values could not be saved, and nothing was
// then written.
bool apply_group(Host& host, std::string_view id_text, const SwitchedOffKeys& switched_off);

// apply_group, answering why it failed: the store's error when the group's
// previous values could not be saved (nothing was then written).
Status apply_group_recorded(Host& host, std::string_view id_text, const SwitchedOffKeys& switched_off);

// Reverts one group; without a snapshot it only loses its `at` entry. A
// store that cannot be read answers its error, changing nothing. The store
// is saved once more before anything is put back, so a file that
// cannot be replaced answers its error and the machine keeps the group. The
// registry values put back are recorded before the restore hook runs: a
// save failing then answers its error too, the values go back to what the
// machine held, and the store keeps the group. Once the hook has run the
// revert stands: a save failing after it leaves the store with entries the
// machine already holds, which is logged.
Status restore_group_recorded(Host& host, std::string_view id_text);

// Saves the record the store holds once more: a change that is about to put
// groups back answers the store's error before it changes anything when the
// file cannot be replaced (or read).
Status save_snapshot_store_again();

// restore_group_recorded, a failure only logged.
void restore_group(Host& host, std::string_view id_text);

// Reverts every stored group.
void restore_all_groups(Host& host);

// Applies the preset's tracked groups that have no snapshot, in table order,
// and answers those applied: one whose previous values the store could not
// record wrote nothing and is left out. Each leaves the tweaks
// `switched_off` names as they are, as the group's own switch does.
std::vector<GroupId> apply_groups(Host& host, const GameProfile& preset, const SwitchedOffFor& switched_off = {});

// Reverts the listed groups, last listed first.
void restore_groups(Host& host, const std::vector<std::string>& id_texts);

// Applies the group with the items of its profile of that id (a stored
// snapshot is put back first); false, doing nothing, when the row is not
// tracked or has no such profile.
bool apply_group_profile(Host& host, std::string_view id_text, const GroupProfile& profile,
                         std::optional<std::string_view> application_name);

// Tunes one network adapter (four ASCII digits, else false without locking)
// as the adapter group's snapshot: the stored one is put back, the adapter's
// plan (adapter_plan) recorded and written. True when a value was changed;
// without rights false at once, storing nothing.
bool tune_adapter(Host& host, std::string_view subkey);

// The same transactions over a row given by the caller instead of the table
// (its id names the snapshot field), so the engine can be exercised with
// rows whose items and hooks a test chooses.
namespace engine_rows {
bool apply_row(Host& host, const TweakGroup& row, const SwitchedOffKeys& switched_off);
bool apply_row_items(Host& host, const TweakGroup& row, std::vector<RegTweak> items, bool put_back_first);
void restore_row(Host& host, const TweakGroup& row);
}  // namespace engine_rows

}  // namespace tarvex::engine
