/*
 * Counts the files of the cleaning targets, deletes them on request and keeps the report of the
 * last deletion as JSON. Scanning and cleaning share one path: run goes through the target table,
 * run_clean_target vets a row's folder, and walk_clean_folder descends into it and fills the
 * counters. The list of walked folders lives for one run and is shared by its rows, so files are
 * not counted twice under the same filter. A cleaning writes its report to a state file, from
 * which load_last_disk_clean reads it back; a scan leaves no record.
 */
#include "engine/cleaner/disk_cleaner.hpp"

#include <algorithm>

#include "engine/cleaner/clean_clock.hpp"
#include "engine/cleaner/clean_file_io.hpp"
#include "engine/cleaner/clean_texts.hpp"
#include "engine/common/diagnostics.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/state_file_table.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"

namespace tarvex::engine {
namespace {

// Holds the resolved path that passed the checks, so the walk opens that path and not the text
// taken from the environment.
struct KeptFolder {
  std::filesystem::path canonical;
};

bool already_walked(const WalkedFolders& walked, const std::filesystem::path& key, CleanFilter filter,
                    CleanFileSystem& fs) {
  // The same folder under another filter is no repeat: Explorer is walked once for thumbcache_
  // files and once for iconcache_ files.
  return std::any_of(walked.begin(), walked.end(), [&](const WalkedFolder& entry) {
    return entry.filter == filter && path_within(entry.key, key, fs) && path_within(key, entry.key, fs);
  });
}

Report run(bool remove, bool elevated, CleanFileSystem& fs) {
  // The environment and the protected folders are read once, so all rows of a run are judged
  // against the same values.
  const CleanEnv env = clean_env();
  const ProtectedFolders protected_set = protected_folders(fs);
  // Shared by all rows: when TEMP and the local Temp folder resolve to one place, the second row
  // reports zero files and the totals count them once.
  WalkedFolders walked;
  Report report;
  for (const CleanTarget& target : k_clean_targets) {
    TargetReport one = run_clean_target(target, env, remove, elevated, protected_set, walked, fs);
    report.files += one.files;
    report.bytes += one.bytes;
    report.removed_files += one.removed_files;
    report.removed_bytes += one.removed_bytes;
    report.failed += one.failed;
    report.targets.push_back(std::move(one));
  }
  report.at = clean_unix_now();
  report.dry_run = !remove;
  return report;
}

json::Json target_json(const TargetReport& target) {
  json::Json out = json::Json::object();
  out["id"] = target.id;
  out["title_fa"] = target.title_fa;
  out["note_fa"] = target.note_fa;
  out["files"] = target.files;
  out["bytes"] = target.bytes;
  out["removed_files"] = target.removed_files;
  out["removed_bytes"] = target.removed_bytes;
  out["failed"] = target.failed;
  out["missing"] = target.missing;
  out["skipped"] = target.skipped ? json::Json(*target.skipped) : json::Json(nullptr);
  return out;
}

std::optional<TargetReport> read_target(const json::Value& value) {
  json::ObjectReader reader(value);
  TargetReport target;
  reader.required("id", target.id);
  reader.required("title_fa", target.title_fa);
  reader.required("note_fa", target.note_fa);
  reader.required("files", target.files);
  reader.required("bytes", target.bytes);
  reader.required("removed_files", target.removed_files);
  reader.required("removed_bytes", target.removed_bytes);
  reader.required("failed", target.failed);
  reader.required("missing", target.missing);
  // A missing or null `skipped` means the target was not skipped, matching the null that
  // target_json writes; any other value that is not a string fails the whole target.
  if (const json::Value* skipped = reader.find("skipped"); skipped && !skipped->is_null()) {
    target.skipped = json::as_string(*skipped);
    if (!target.skipped) reader.fail();
  }
  if (!reader.ok()) return std::nullopt;
  return target;
}

std::optional<Report> read_report(const json::Value& root) {
  json::ObjectReader reader(root);
  Report report;
  const json::Value* targets = reader.require("targets");
  reader.required("files", report.files);
  reader.required("bytes", report.bytes);
  reader.required("removed_files", report.removed_files);
  reader.required("removed_bytes", report.removed_bytes);
  reader.required("failed", report.failed);
  reader.required("at", report.at);
  reader.required("dry_run", report.dry_run);
  // The reader is checked before the pointer is used, because `targets` can be relied on only when
  // the required key was found.
  if (!reader.ok() || !targets->is_array()) return std::nullopt;
  for (const json::Value& item : targets->items) {
    std::optional<TargetReport> target = read_target(item);
    // One unreadable target rejects the whole report, since the totals would no longer match a
    // shortened list.
    if (!target) return std::nullopt;
    report.targets.push_back(std::move(*target));
  }
  return report;
}

}  // namespace

// Adds to the counters as it goes, so an exception part way through leaves the counts made so far
// with the caller. Folders themselves stay in place, even when emptied; only files are removed.
void walk_clean_folder(CleanDirectory& folder, const std::filesystem::path& root,
                       const std::filesystem::path& folder_path, CleanFilter filter, bool remove, unsigned depth,
                       CleanCounters& counters, CleanFileSystem& fs) {
  if (depth > k_clean_max_depth) return;
  // Every file lies inside `root` when its folder does: a listed name is one
  // component, so the check is made once per folder.
  if (!path_within(root, folder_path, fs)) return;
  const std::optional<std::vector<CleanEntry>> entries = folder.list();
  // A folder that cannot be listed adds nothing, and the walk goes on with its siblings.
  if (!entries) return;
  for (const CleanEntry& entry : *entries) {
    switch (entry.kind) {
      // Links are neither followed, counted nor removed, so the walk does not leave the target
      // through one.
      case CleanEntryKind::Link:
        break;
      case CleanEntryKind::Directory: {
        // Testing the depth here as well as on entry avoids opening a folder that the recursive
        // call would turn away at once.
        if (depth + 1 > k_clean_max_depth) break;
        const std::unique_ptr<CleanDirectory> child = folder.open_child(entry.name);
        if (child) walk_clean_folder(*child, root, folder_path / entry.name, filter, remove, depth + 1, counters, fs);
        break;
      }
      case CleanEntryKind::File:
        if (filter != CleanFilter::EveryFile && !filter_accepts(filter, folder_path / entry.name)) break;
        // The file is counted before its removal is tried, so files minus removed_files gives the
        // number of failures later.
        counters.files += 1;
        counters.bytes += entry.size;
        if (remove && folder.remove_file(entry.name)) {
          counters.removed_files += 1;
          // Uses the size from the listing, the same one added to `bytes`, so the two totals agree
          // when every removal succeeds.
          counters.removed_bytes += entry.size;
        }
        break;
    }
  }
}

TargetReport run_clean_target(const CleanTarget& target, const CleanEnv& env, bool remove, bool elevated,
                              const ProtectedFolders& protected_set, WalkedFolders& walked, CleanFileSystem& fs) {
  std::vector<std::filesystem::path> folders;
  // The returned vector lives until the loop ends, which is why its paths can be moved out.
  for (std::filesystem::path& folder : target_folders(target, env)) {
    const bool seen = std::any_of(folders.begin(), folders.end(),
                                  [&](const std::filesystem::path& earlier) { return earlier == folder; });
    if (!seen) folders.push_back(std::move(folder));
  }

  // A folder that is a link, does not resolve or resolves somewhere this
  // target may not touch counts as absent: it is never listed.
  std::vector<KeptFolder> kept;
  for (const std::filesystem::path& folder : folders) {
    // A relative folder would be resolved against the current directory.
    if (folder.empty() || !folder.is_absolute()) continue;
    const CleanFolderProbe probe = fs.probe_folder(folder);
    if (!probe.exists || probe.is_link || !probe.canonical) continue;
    bool usable = false;
    // If judging the folder throws, `usable` stays false and the folder is left out.
    try {
      usable = usable_target_folder(target, *probe.canonical, protected_set, fs);
    } catch (...) {
    }
    if (!usable) continue;
    kept.push_back(KeptFolder{*probe.canonical});
  }

  TargetReport report;
  report.id = std::string(target.id);
  report.title_fa = target.title_fa;
  report.note_fa = target.note_fa;
  // Decided before the check for repeats, so a folder that an earlier row has already walked gives
  // zero files but is not reported missing.
  report.missing = kept.empty();

  bool deleting = remove;
  // Without elevation such a row falls back to counting: it still reports files and bytes,
  // together with the reason why nothing was removed.
  if (remove && target.needs_admin && !elevated) {
    report.skipped = clean_texts::needs_admin_skipped;
    deleting = false;
  }

  CleanCounters counters;
  for (const KeptFolder& folder : kept) {
    if (already_walked(walked, folder.canonical, target.filter, fs)) continue;
    // Recorded before the folder is opened, so one that fails to open is not tried again by a
    // later row with the same filter.
    walked.push_back(WalkedFolder{folder.canonical, target.filter});
    // A failure inside the walk (say, memory) ends this folder with what it
    // counted; the run and the command go on.
    try {
      const std::unique_ptr<CleanDirectory> opened = fs.open_target(folder.canonical);
      if (!opened) continue;
      walk_clean_folder(*opened, folder.canonical, folder.canonical, target.filter, deleting, 0, counters, fs);
    } catch (...) {
    }
  }

  report.files = counters.files;
  report.bytes = counters.bytes;
  report.removed_files = counters.removed_files;
  report.removed_bytes = counters.removed_bytes;
  // With 10 files found and 7 removed this gives 3. A scan or a skipped row gives 0, because no
  // removal was tried there.
  report.failed = deleting && counters.files > counters.removed_files ? counters.files - counters.removed_files : 0;
  return report;
}

// Passing false for elevation changes nothing in a scan, since run_clean_target looks at it only
// when removing.
Report scan_disk(CleanFileSystem& fs) { return run(false, false, fs); }

Report clean_disk(bool elevated, CleanFileSystem& fs) {
  Report report = run(true, elevated, fs);
  // The files are already gone at this point, so a failed write goes to the diagnostics and the
  // caller still gets the report.
  const Status written = write_unless_unreadable(disk_clean_path(), json::write_compact(report_json(report)));
  if (!written) diagnostic_line("disk clean: the report was not recorded: " + written.error());
  return report;
}

std::optional<Report> load_last_disk_clean() {
  const std::optional<std::string> bytes = read_state_file(disk_clean_path());
  if (!bytes) return std::nullopt;
  std::optional<Report> report = parse_report(*bytes);
  // A report marked as a dry run describes no deletion, so it is treated like an unreadable one
  // and gives nothing.
  if (!report || report->dry_run) return std::nullopt;
  return report;
}

std::filesystem::path disk_clean_path() { return state_file_path(StateFile::last_disk_clean); }

json::Json report_json(const Report& report) {
  json::Json targets = json::Json::array();
  for (const TargetReport& target : report.targets) targets.push_back(target_json(target));
  json::Json out = json::Json::object();
  out["targets"] = std::move(targets);
  out["files"] = report.files;
  out["bytes"] = report.bytes;
  out["removed_files"] = report.removed_files;
  out["removed_bytes"] = report.removed_bytes;
  out["failed"] = report.failed;
  out["at"] = report.at;
  out["dry_run"] = report.dry_run;
  return out;
}

std::optional<Report> parse_report(std::string_view bytes) { return json::read_document(bytes, read_report); }

Report disk_scan() { return scan_disk(); }

Result<Report> disk_clean(Host& host) {
  constexpr StateFile record[] = {StateFile::last_disk_clean};
  // Checked before anything is deleted: clean_disk writes its record last, so an unreadable record
  // has to stop the command here, while the files are still in place.
  if (Status readable = state_files_readable(record); !readable) return Error{readable.error()};
  return clean_disk(host.is_elevated());
}

}  // namespace tarvex::engine
