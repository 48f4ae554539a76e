#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
// is unknown). Leaves the file untouched.
SnapshotFileRead read_snapshot_file();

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
