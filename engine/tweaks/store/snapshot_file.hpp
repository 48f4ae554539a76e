#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"
#include "engine/tweaks/store/snapshot_records.hpp"

namespace tarvex::engine {

// data_root / "Tarvex" / "tweaks-snapshot.json", computed afresh.
std::filesystem::path snapshot_path();

// The compact JSON form: every member always written, in field order.
std::string snapshots_to_json(const GroupSnapshot& store);

// The strict reading: any violation anywhere gives nothing.
std::optional<GroupSnapshot> snapshots_from_json(std::string_view bytes);

using SnapshotFileState = StateFileState;

struct SnapshotFileRead {
  GroupSnapshot store;  // empty unless the file was valid
  SnapshotFileState state = SnapshotFileState::Missing;
  std::string error;  // with ReadFailed: "tweaks-snapshot.json could not be read: {reason}"
};

// Reads the file and tells whether it was missing, valid, unreadable
// (content the parser refuses) or could not be read at all (what it holds
// is unknown), the groups this run reverted and the file could not record
// taken out (take_out_unrecorded_reverts). Leaves the file untouched.
SnapshotFileRead read_snapshot_file();

// The same read with the store as the file holds it.
SnapshotFileRead read_snapshot_file_as_written();

// A revert whose hooks have put a group back when the file could not record
// its end: the file still holds `recorded` for the group, entries of values
// the machine holds again, and the group is left with `left` (nothing: gone).
// Until a save of the file lands, or the file holds the group otherwise,
// every read takes the group as this run left it, so no screen or step
// counts a group the machine no longer holds; the next change writes it so.
void remember_unrecorded_revert(GroupId id, const Snapshot& recorded, std::optional<Snapshot> left);

// In a valid read, each remembered group the file still holds as recorded
// becomes what its revert left.
void take_out_unrecorded_reverts(SnapshotFileRead& read);

// The file holds what the run knows: what it remembered goes.
void forget_unrecorded_reverts();

// Reverts this run made whose end the file could not record: per group, the
// record the file still holds and what its revert left.
struct UnrecordedRevert {
  GroupId id;
  Snapshot recorded;
  std::optional<Snapshot> left;
};
struct UnrecordedReverts {
  std::filesystem::path file;
  std::vector<UnrecordedRevert> groups;
};

// For tests: the reverts remembered, to keep across a dry run of a step and
// put back, or to forget as a new process does.
std::optional<UnrecordedReverts> unrecorded_reverts();
void set_unrecorded_reverts(std::optional<UnrecordedReverts> reverts);

// The store in the file; the empty store when it is missing, unreadable or
// cannot be read.
GroupSnapshot load_snapshots();

// Writes the whole store through the atomic writer.
Status save_snapshots(const GroupSnapshot& store);

// Removes the file; success when there is none.
Status delete_snapshots();

// set_aside_unreadable_file of the store's file
// ("tweaks-snapshot-unreadable-YYYYMMDD-HHMMSS.json"), so the previous values
// it held can still be recovered by hand. Answers the new path.
Result<std::filesystem::path> set_aside_snapshot_file();

}  // namespace tarvex::engine
