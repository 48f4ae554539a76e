#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cleaner/clean_fs.hpp"
#include "engine/cleaner/clean_targets.hpp"
#include "engine/common/result.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

struct TargetReport {
  std::string id;
  std::string title_fa;
  std::string note_fa;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t removed_files = 0;
  std::uint64_t removed_bytes = 0;
  std::uint64_t failed = 0;
  bool missing = false;
  std::optional<std::string> skipped;
  bool operator==(const TargetReport&) const = default;
};

// One scan or clean over all targets, in table order, with the totals.
struct Report {
  std::vector<TargetReport> targets;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t removed_files = 0;
  std::uint64_t removed_bytes = 0;
  std::uint64_t failed = 0;
  std::uint64_t at = 0;
  bool dry_run = true;
  bool operator==(const Report&) const = default;
};

struct CleanCounters {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t removed_files = 0;
  std::uint64_t removed_bytes = 0;
};

// The folders one run has walked, each with the filter it was walked for, so
// a folder two targets share is walked once per filter.
struct WalkedFolder {
  std::filesystem::path key;  // canonical path
  CleanFilter filter;
};
using WalkedFolders = std::vector<WalkedFolder>;

// Deepest folder level entered below a target folder.
inline constexpr unsigned k_clean_max_depth = 8;

// A dry run: counts, deletes nothing, stores nothing.
Report scan_disk(CleanFileSystem& fs = native_clean_file_system());

// A deleting run; targets that need administrator rights are only measured
// when `elevated` is false. The report is stored in disk-clean-last.json,
// unless that cannot be read (the write is logged as not made).
Report clean_disk(bool elevated, CleanFileSystem& fs = native_clean_file_system());

// The stored report of the last clean; nothing when it is missing, invalid or
// a dry run.
std::optional<Report> load_last_disk_clean();

std::filesystem::path disk_clean_path();

TargetReport run_clean_target(const CleanTarget& target, const CleanEnv& env, bool remove, bool elevated,
                              const ProtectedFolders& protected_set, WalkedFolders& walked, CleanFileSystem& fs);

// Walks one opened folder of a target. `folder_path` names `folder` and lies
// inside `root`; `depth` is 0 for the target folder.
void walk_clean_folder(CleanDirectory& folder, const std::filesystem::path& root,
                       const std::filesystem::path& folder_path, CleanFilter filter, bool remove, unsigned depth,
                       CleanCounters& counters, CleanFileSystem& fs);

json::Json report_json(const Report& report);
std::optional<Report> parse_report(std::string_view bytes);

// Command bodies. The scan never fails; the clean answers the read error of a
// disk-clean-last.json that cannot be read, deleting nothing, as its report
// could only be written over the one before.
Report disk_scan();
Result<Report> disk_clean(Host& host);

}  // namespace tarvex::engine
