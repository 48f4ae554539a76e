/*
 * Runs the scan, the clean and the stored report against a folder tree built for each test,
 * checking exact counts, what is left on disk and what the report file holds. The fixture fills
 * the targets with files of distinct sizes, so a wrong total points to the file that was wrongly
 * counted or missed. One table of expected rows, in target order, serves both the scan test and
 * the clean test. Other tests change an environment variable for one scope to move or break a
 * target, while the filter and record tests at the end work without the fixture's tree.
 */
#include "engine/cleaner/disk_cleaner.hpp"

#include <gtest/gtest.h>

#include "engine/cleaner/clean_test_fixture.hpp"
#include "engine/cleaner/clean_texts.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/scoped_env.hpp"

namespace tarvex::engine {
namespace {

namespace fs = std::filesystem;
using clean_test::CleanTree;
using testing::ScopedEnv;

// What one target should report. Rows are matched to the report by index, so they must stand in
// the order of the clean target table.
struct Expected {
  std::string_view id;
  std::uint64_t files;
  std::uint64_t bytes;
  bool missing;
};

class DiskCleaner : public CleanTree {
 protected:
  // Two files of every target plus files that belong to none.
  void populate() {
    // Each file has its own size: user-temp expects 10 + 20 = 30 bytes, which needs the nested
    // b.tmp to be found as well.
    put(temp_ / "a.tmp", 10);
    put(temp_ / "sub" / "b.tmp", 20);
    put(local_ / "Temp" / "c.log", 30);
    put(update() / "pkg" / "d.cab", 40);
    put(explorer() / "thumbcache_32.db", 50);
    // The capital T checks that the prefix ignores case; without that, thumbnail-cache would
    // report 50 bytes and not 50 + 60 = 110.
    put(explorer() / "Thumbcache_96.db", 60);
    put(explorer() / "iconcache_16.db", 70);
    // Lies in the folder the two cache targets share but has neither prefix, so it must be neither
    // counted nor removed.
    put(explorer() / "ExplorerStartupLog.etl", 80);
    put(local_ / "CrashDumps" / "game.exe.1234.dmp", 90);
    put(local_ / "CrashDumps" / "crash.DMP", 100);
    // The last extension here is .bak, and the next name, .dmp, is a stem without an extension.
    // Neither passes the filter, which leaves crash-dumps with 90 + 100 = 190 bytes.
    put(local_ / "CrashDumps" / "crash.dmp.bak", 110);
    put(local_ / "CrashDumps" / ".dmp", 120);
    put(wer() / "ReportQueue" / "r1" / "Report.wer", 130);
  }

  static constexpr Expected k_populated[] = {
      {"user-temp", 2, 30, false},        {"local-temp", 1, 30, false}, {"update-cache", 1, 40, false},
      {"thumbnail-cache", 2, 110, false}, {"icon-cache", 1, 70, false}, {"crash-dumps", 2, 190, false},
      {"error-reports", 1, 130, false},
  };
};

// The files are checked after the scan as well as the numbers, because a scan that deleted what it
// counted would report the same totals.
TEST_F(DiskCleaner, ScanCountsEveryTargetExactlyAndChangesNothing) {
  populate();
  const Report report = scan_disk();
  // Has to end the test on a mismatch, as the loop indexes seven entries.
  ASSERT_EQ(report.targets.size(), 7u);
  std::uint64_t files = 0, bytes = 0;
  for (std::size_t i = 0; i < 7; ++i) {
    const Expected& row = k_populated[i];
    const TargetReport& got = report.targets[i];
    SCOPED_TRACE(std::string(row.id));
    EXPECT_EQ(got.id, row.id);
    // Comparing with the table entry at the same index also proves that the report keeps the
    // table's order.
    EXPECT_EQ(got.title_fa, k_clean_targets[i].title_fa);
    EXPECT_EQ(got.files, row.files);
    EXPECT_EQ(got.bytes, row.bytes);
    EXPECT_EQ(got.missing, row.missing);
    EXPECT_EQ(got.removed_files, 0u);
    EXPECT_EQ(got.failed, 0u);
    EXPECT_EQ(got.skipped, std::nullopt);
    // The totals are added up from the expected rows, not from the report's own entries, and come
    // to 10 files and 600 bytes.
    files += row.files;
    bytes += row.bytes;
  }
  EXPECT_EQ(report.files, files);
  EXPECT_EQ(report.bytes, bytes);
  EXPECT_TRUE(report.dry_run);
  EXPECT_GT(report.at, 1700000000u);
  EXPECT_TRUE(fs::exists(temp_ / "sub" / "b.tmp"));
  EXPECT_FALSE(fs::exists(disk_clean_path()));
}

TEST_F(DiskCleaner, ElevatedCleanRemovesFilesKeepsFoldersAndStoresTheReport) {
  populate();
  const Report report = clean_disk(true);
  EXPECT_FALSE(report.dry_run);
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(std::string(k_populated[i].id));
    EXPECT_EQ(report.targets[i].removed_files, k_populated[i].files);
    EXPECT_EQ(report.targets[i].removed_bytes, k_populated[i].bytes);
    EXPECT_EQ(report.targets[i].failed, 0u);
  }
  EXPECT_EQ(report.failed, 0u);
  // Holds only because the run is elevated and nothing fails: all 10 counted files are also
  // removed.
  EXPECT_EQ(report.removed_files, report.files);
  EXPECT_FALSE(fs::exists(temp_ / "sub" / "b.tmp"));
  // Only files go; folders that the clean has emptied stay in place.
  EXPECT_TRUE(fs::is_directory(temp_ / "sub"));
  EXPECT_TRUE(fs::is_directory(wer() / "ReportQueue" / "r1"));
  EXPECT_TRUE(fs::exists(explorer() / "ExplorerStartupLog.etl"));
  EXPECT_TRUE(fs::exists(local_ / "CrashDumps" / "crash.dmp.bak"));
  EXPECT_TRUE(fs::exists(local_ / "CrashDumps" / ".dmp"));

  const std::optional<Report> stored = load_last_disk_clean();
  ASSERT_TRUE(stored);
  // The defaulted equality covers every field of the report and its targets, so a value lost in
  // writing or reading back shows up here.
  EXPECT_EQ(*stored, report);

  // A scan afterwards leaves the stored clean alone.
  (void)scan_disk();
  EXPECT_EQ(load_last_disk_clean(), report);
}

// The report of the last clean is the user's only record of it: one that
// cannot be read is answered, and neither this clean nor its report lands
// over it.
TEST_F(DiskCleaner, ACleanOverALastReportThatCannotBeReadAnswersWhyAndDeletesNothing) {
  populate();
  const Report first = clean_disk(true);
  // Puts the deleted files back, so that a refused clean has something it could wrongly delete.
  populate();
  put(temp_ / "one-more.tmp", 5);  // so that a report written over it differs from it
  // Read before the file is held, since reading it inside the block below would fail.
  const std::string stored = testing::read_file(disk_clean_path());
  SimHost host = SimHost::desktop();
  {
    const testing::HeldFile held(disk_clean_path(), testing::HeldFile::Against::reads);
    const Result<Report> refused = disk_clean(host);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().starts_with("disk-clean-last.json could not be read: ")) << refused.error();
    // Must be checked before the direct call below, which does not refuse and may delete this
    // file.
    EXPECT_TRUE(fs::exists(temp_ / "sub" / "b.tmp"));
    // The step below the command, as a race would reach it.
    const Report second = clean_disk(true);
    // Guards the final comparison: if both reports had the same text, an overwrite would go
    // unnoticed. The second run counts 11 files and 605 bytes where the first had 10 and 600.
    ASSERT_NE(json::write_compact(report_json(second)), stored);
  }
  // The hold has ended with the block, so the file can be read again.
  EXPECT_TRUE(testing::read_file(disk_clean_path()) == stored) << "the report that could not be read was written over";
  EXPECT_EQ(load_last_disk_clean(), first);
}

// Being skipped for lack of rights still means being measured: the target keeps its counts and
// gains a reason, and is not counted as failed.
TEST_F(DiskCleaner, CleanWithoutAdminOnlyMeasuresTheUpdateCache) {
  populate();
  const Report report = clean_disk(false);
  const TargetReport& update_cache = target(report, "update-cache");
  EXPECT_EQ(update_cache.skipped, std::optional<std::string>(clean_texts::needs_admin_skipped));
  EXPECT_EQ(update_cache.files, 1u);
  EXPECT_EQ(update_cache.bytes, 40u);
  EXPECT_EQ(update_cache.removed_files, 0u);
  EXPECT_EQ(update_cache.failed, 0u);
  EXPECT_TRUE(fs::exists(update() / "pkg" / "d.cab"));
  EXPECT_EQ(target(report, "user-temp").skipped, std::nullopt);
  // The difference is the one measured file: 10 counted against 9 removed, and 600 bytes against
  // 560.
  EXPECT_EQ(report.files, report.removed_files + 1);
  EXPECT_EQ(report.bytes, report.removed_bytes + 40);
  EXPECT_EQ(report.failed, 0u);
  // A scan never sets the skipped text.
  EXPECT_EQ(target(scan_disk(), "update-cache").skipped, std::nullopt);
}

TEST_F(DiskCleaner, DepthEightIsWalkedAndNineIsNot) {
  fs::path folder = temp_;
  for (int level = 1; level <= 9; ++level) {
    std::string name = std::to_string(level);
    name.insert(0, 1, 'd');
    folder /= name;
    // The file in the folder at level n holds n bytes, so the byte sum tells which levels were
    // walked, not just how many.
    put(folder / "f.tmp", static_cast<std::size_t>(level));
  }
  const Report scan = scan_disk();
  // The target folder itself is depth 0, so d8 is depth 8 and still entered, while d9 is beyond
  // the limit.
  EXPECT_EQ(target(scan, "user-temp").files, 8u);
  EXPECT_EQ(target(scan, "user-temp").bytes, 36u);  // 1 + 2 + ... + 8

  const Report clean = clean_disk(true);
  EXPECT_EQ(target(clean, "user-temp").removed_files, 8u);
  // After the loop `folder` is the level nine folder, so its parent is the deepest one walked.
  EXPECT_FALSE(fs::exists(folder.parent_path() / "f.tmp"));
  EXPECT_TRUE(fs::exists(folder / "f.tmp"));
}

// Two targets that resolve to one folder must not count its files twice. The first target in table
// order gets the file; the second still reports the folder as present, but with zero counts, so
// the total is 1 and not 2.
TEST_F(DiskCleaner, TempThatIsTheLocalTempIsMeasuredOnce) {
  ScopedEnv temp("TEMP", tree_.path("Local\\Temp"));
  put(local_ / "Temp" / "x.tmp", 5);
  const Report report = scan_disk();
  EXPECT_EQ(target(report, "user-temp").files, 1u);
  const TargetReport& local = target(report, "local-temp");
  EXPECT_FALSE(local.missing);
  EXPECT_EQ(local.files, 0u);
  EXPECT_EQ(local.bytes, 0u);
  EXPECT_EQ(report.files, 1u);
}

TEST_F(DiskCleaner, MissingFoldersAndUnsafeVariablesTouchNothing) {
  // Both files sit where a careless join or a missing name check would lead the clean.
  put(tree_.native("NotTemp") / "keep.txt", 7);
  put(local_ / "keep.txt", 7);
  const struct {
    const char* what;
    std::optional<std::string> temp;
  } rows[] = {
      {"empty", std::string()},
      {"relative", std::string("Temp")},
      {"folder not named Temp", tree_.path("NotTemp")},
      {"not there", tree_.path("gone\\Temp")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScopedEnv temp("TEMP", row.temp);
    // A deleting run, so that the surviving keep.txt proves the folder was left alone and not
    // merely reported as missing.
    const Report report = clean_disk(true);
    const TargetReport& user = target(report, "user-temp");
    EXPECT_TRUE(user.missing);
    EXPECT_EQ(user.files, 0u);
    EXPECT_TRUE(fs::exists(tree_.native("NotTemp") / "keep.txt"));
  }
  {
    // LOCALAPPDATA empty: no target joins "Temp" or "CrashDumps" to the
    // current folder.
    ScopedEnv local("LOCALAPPDATA", std::string());
    const Report report = scan_disk();
    for (const char* id : {"local-temp", "thumbnail-cache", "icon-cache", "crash-dumps", "error-reports"}) {
      EXPECT_TRUE(target(report, id).missing) << id;
    }
  }
  {
    // SystemRoot not set: the Windows default, absent here.
    ScopedEnv root("SystemRoot", std::nullopt);
    EXPECT_TRUE(target(scan_disk(), "update-cache").missing);
  }
  EXPECT_TRUE(fs::exists(local_ / "keep.txt"));
}

TEST_F(DiskCleaner, AFolderThatIsAFileCountsNothing) {
  // Frees the name first, because a file cannot be written where a folder stands.
  fs::remove_all(local_ / "CrashDumps");
  put(local_ / "CrashDumps", 3);
  // Copied, because the report it is taken from is a temporary that ends with this statement.
  const TargetReport crash = target(clean_disk(true), "crash-dumps");
  EXPECT_EQ(crash.files, 0u);
  EXPECT_TRUE(fs::exists(local_ / "CrashDumps"));
}

// The extension filter looks at the last extension alone and needs a stem before it: "..dmp"
// passes with the stem ".", while ".dmp" does not. The prefix filters need the prefix at the very
// start and more than the bare word "thumbcache".
TEST(DiskCleanFilter, MatchesByLastComponent) {
  const struct {
    const char* name;
    CleanFilter filter;
    bool belongs;
  } rows[] = {
      {"crash.DMP", CleanFilter::DmpExtension, true},
      {"a.b.dmp", CleanFilter::DmpExtension, true},
      {"..dmp", CleanFilter::DmpExtension, true},
      {"crash.dmp.bak", CleanFilter::DmpExtension, false},
      {".dmp", CleanFilter::DmpExtension, false},
      {"dmp", CleanFilter::DmpExtension, false},
      {"crash.dmpx", CleanFilter::DmpExtension, false},
      {"crash.", CleanFilter::DmpExtension, false},
      {"Thumbcache_32.db", CleanFilter::ThumbcachePrefix, true},
      {"THUMBCACHE_idx.db", CleanFilter::ThumbcachePrefix, true},
      {"thumbcache", CleanFilter::ThumbcachePrefix, false},
      {"iconcache_16.db", CleanFilter::ThumbcachePrefix, false},
      {"iconcache_16.db", CleanFilter::IconcachePrefix, true},
      {"IconCache_wide.db", CleanFilter::IconcachePrefix, true},
      {"xiconcache_16.db", CleanFilter::IconcachePrefix, false},
      {"anything", CleanFilter::EveryFile, true},
  };
  for (const auto& row : rows) {
    // The added parent folder makes sure that the last component is judged and not the whole path.
    EXPECT_EQ(filter_accepts(row.filter, fs::path("folder") / row.name), row.belongs) << row.name;
  }
  // An empty path has no last component, and one that ends in a separator has an empty one;
  // neither may match.
  EXPECT_FALSE(filter_accepts(CleanFilter::ThumbcachePrefix, fs::path()));
  EXPECT_FALSE(filter_accepts(CleanFilter::DmpExtension, fs::path("folder") / ""));
}

TEST(DiskCleanRecord, ReadsOnlyAValidStoredClean) {
  testing::TempDir dir;
  // The report path follows APPDATA, which keeps this test away from a real stored report.
  ScopedEnv appdata("APPDATA", path_to_utf8(dir.path()));
  Report report;
  TargetReport one;
  one.id = "user-temp";
  one.title_fa = "عنوان";
  one.note_fa = "یادداشت";
  one.files = 3;
  one.skipped = "دلیل";
  report.targets = {one};
  report.files = 3;
  report.at = 1750000000;
  report.dry_run = false;
  const std::string valid = json::write_compact(report_json(report));
  EXPECT_EQ(parse_report(valid), report);
  EXPECT_EQ(valid.find("\\u"), std::string::npos) << "Persian written raw";

  testing::write_file(disk_clean_path(), valid);
  EXPECT_EQ(load_last_disk_clean(), report);

  std::string without_skipped = valid;
  // The length is taken from the string in bytes, as each Persian letter takes more than one byte
  // in UTF-8.
  without_skipped.replace(without_skipped.find(",\"skipped\":\"دلیل\""), std::string(",\"skipped\":\"دلیل\"").size(),
                          "");
  // The key may be absent, unlike `dry_run` below. The assertion protects the access to
  // targets[0].
  ASSERT_TRUE(parse_report(without_skipped));
  EXPECT_EQ(parse_report(without_skipped)->targets[0].skipped, std::nullopt);

  // Changes the first match in a fresh copy, so each text below has one defect. A pattern that is
  // not found is reported, because the unchanged text would still be valid.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = valid;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // In order: a repeated key, a required key left out, a negative count, a fraction, a number for
  // a flag, a number for a text, trailing characters and empty input.
  const std::string invalid[] = {
      replaced("\"dry_run\":false", "\"dry_run\":false,\"dry_run\":false"),
      replaced(",\"dry_run\":false", ""),
      replaced("\"files\":3,\"bytes\"", "\"files\":-3,\"bytes\""),
      replaced("\"at\":1750000000", "\"at\":1750000000.5"),
      replaced("\"missing\":false", "\"missing\":0"),
      replaced("\"skipped\":\"دلیل\"", "\"skipped\":7"),
      valid + "x",
      "",
  };
  for (const auto& text : invalid) EXPECT_FALSE(parse_report(text)) << text;

  // Unknown keys are passed over, so a report with extra fields still loads.
  EXPECT_TRUE(parse_report(replaced("{\"targets\"", "{\"extra\":[1],\"targets\"")));
  // Only the flag differs from the text that loaded above, so the refusal is due to the dry run.
  testing::write_file(disk_clean_path(), replaced("\"dry_run\":false", "\"dry_run\":true"));
  EXPECT_FALSE(load_last_disk_clean());
}

}  // namespace
}  // namespace tarvex::engine
