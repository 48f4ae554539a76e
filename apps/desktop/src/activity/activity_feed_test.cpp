/*
 * Runs the feed builder on real files in a temporary folder that APPDATA points to, so the loaders
 * are tested along with it. The fixture writes files with chosen last-write times, which makes
 * entries dated by file time predictable. One test fills all the sources and compares the complete
 * ordered list, another pins the JSON text of an entry, and a table of small cases covers what is
 * dropped, clamped or dated by fallback. The table's rows share one folder, emptied before each
 * row.
 */
#include "apps/desktop/src/activity/activity_feed.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/test_support/file_time.hpp"
#include "engine/cleaner/disk_cleaner.hpp"
#include "engine/cleaner/service_pause.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::app {

// Lets GoogleTest show an entry as JSON when a comparison fails. It is found through the namespace
// of ActivityItem, so it has to stay outside the unnamed namespace below.
void PrintTo(const ActivityItem& item, std::ostream* out) { *out << activity_item_json(item).dump(); }

namespace {

using engine::GroupId;
using tarvex::testing::ScopedEnv;
using tarvex::testing::TempDir;
using tarvex::testing::write_file;
using testing::set_file_time_unix;
using P = ActivityPrecision;

constexpr const char* k_balanced = "381b4222-f694-41f0-9685-ff5bb260df2e";

// The helpers are public because the table's rows call them through a const ActivityFeed&, which
// protected access would not allow from a test's derived class. For the same reason the helpers
// that touch files are const.
class ActivityFeed : public ::testing::Test {
 public:
  std::filesystem::path file(std::string_view name) const { return dir_.path() / "Tarvex" / path_from_utf8(name); }
  // The time is set after the write, since writing would replace it with the present. The folder
  // is created on each call because the table test removes it between rows.
  void put(std::string_view name, std::string_view bytes, std::int64_t time) const {
    std::filesystem::create_directories(dir_.path() / "Tarvex");
    write_file(file(name), bytes);
    set_file_time_unix(file(name), time);
  }
  // For files written by the program's own save functions, which leave the present as the
  // last-write time.
  void stamp(std::string_view name, std::int64_t time) const { set_file_time_unix(file(name), time); }

  static engine::RegSnapshot reg(const char* name) { return {engine::Hive::Hklm, "SOFTWARE\\Test", name, {}}; }

  // Must stay above appdata_, whose initialiser reads its path: members are initialised in order
  // of declaration.
  TempDir dir_;
  ScopedEnv appdata_{"APPDATA", path_to_utf8(dir_.path())};
};

// Not even the Tarvex folder exists here, so this also shows that absent files pass the
// readability check instead of being answered as an error.
TEST_F(ActivityFeed, EmptyDataFolderGivesNothing) {
  EXPECT_TRUE(build_activity_feed().value().empty());
  EXPECT_EQ(activity_feed_json(build_activity_feed().value()).dump(), "[]");
}

// Every source at once, with file times set; the answer is the whole ordered
// list, ties included.
TEST_F(ActivityFeed, EverySourceInItsPlace) {
  // The four groups cover both ways of dating. Apps, gpu and power have a time in the store, while
  // services has none and must take the file time stamped below, with File precision.
  engine::GroupSnapshot store;
  // One registry record and one power text, so the expected count is 2.
  store.power = engine::Snapshot{{reg("a")}, std::string("9a42b3f1-0000-4000-8000-000000000001"), {}, {}, {}, std::nullopt};
  store.gpu = engine::Snapshot{{reg("a"), reg("b")}, std::nullopt, {}, {}, {}, std::nullopt};
  store.services = engine::Snapshot{{}, std::nullopt, {{"SysMain", true}}, {{"\\Task", true}}, {}, std::nullopt};
  store.apps = engine::Snapshot{{}, std::nullopt, {}, {}, {engine::AppSnapshot{"discord", {}, {}, {}}}, std::nullopt};
  store.at = {{"apps", 1700000800}, {"gpu", 1700000300}, {"power", 1700000500}};
  ASSERT_TRUE(engine::save_snapshots(store).ok());
  stamp("tweaks-snapshot.json", 1700000200);

  // Three groups are active, but the expected count is 2: timer is not among those counted. The
  // entry is dated 1700000500, the later of gpu and power, so this file's own time of 1700000000
  // must not show up.
  put("game-profiles.json",
      R"({"profiles":{"local:cs2":{"id":"local:cs2","name":"Counter-Strike 2","groups":["gpu","power"]}},)"
      R"("active":{"game":"local:cs2","groups":["timer","gpu","power"]}})",
      1700000000);
  // The file time of 1 is a decoy: the entry has to carry the recorded 1700000400. The disk report
  // below is set up the same way.
  put("cleaner-last.json",
      json::write_compact(engine::last_clean_json(
          {engine::CleanState::Failed, {"SysMain", "WSearch"}, std::string("could not stop SysMain"), 1700000400})),
      1);
  engine::Report report;
  report.removed_files = 12;
  report.removed_bytes = 4096;
  report.at = 1700000500;
  report.dry_run = false;
  put("disk-clean-last.json", json::write_compact(engine::report_json(report)), 1);
  // Needs no stamp, because the entry is dated by the day itself: 19675 * 86400 is 1699920000, the
  // oldest time in the list.
  ASSERT_TRUE(save_restore_day(19675).ok());
  ASSERT_TRUE(save_timer_pref(engine::TimerChoice::OneMs).ok());
  stamp("timer.json", 1700000600);
  ASSERT_TRUE(save_power_plan_pref(k_balanced).ok());
  stamp("power-plan.json", 1700000700);
  ASSERT_TRUE(save_apps_pref({"discord", "chrome"}).ok());
  stamp("apps.json", 1700000800);
  ASSERT_TRUE(save_auto_boost(true).ok());
  stamp("auto.json", 1700000800);
  // Three keys are expected from two groups, as the repeated "a" counts twice.
  put("tweaks-off.json", R"({"gpu":["a","a"],"network":["b"]})", 1700000100);

  // Two times are shared by three entries each, 1700000800 and 1700000500, and there the order
  // comes from the ids: "apps", "auto", "group:apps", then "disk", "group:power",
  // "preset:local:cs2".
  const std::vector<ActivityItem> expected = {
      {"apps", "apps", "", "", "selected", 2, 0, 1700000800, P::File, "apps.json"},
      {"auto", "auto", "", "", "armed", 0, 0, 1700000800, P::File, "auto.json"},
      {"group:apps", "group", "apps", "", "held", 1, 0, 1700000800, P::Second, "tweaks-snapshot.json"},
      {std::string("power_plan:") + k_balanced, "power_plan", k_balanced, "", "selected", 0, 0, 1700000700, P::File,
       "power-plan.json"},
      {"timer:1ms", "timer", "1ms", "", "1ms", 0, 0, 1700000600, P::File, "timer.json"},
      {"disk", "disk", "", "", "cleaned", 12, 4096, 1700000500, P::Second, "disk-clean-last.json"},
      {"group:power", "group", "power", "", "held", 2, 0, 1700000500, P::Second, "tweaks-snapshot.json"},
      {"preset:local:cs2", "preset", "local:cs2", "Counter-Strike 2", "active", 2, 0, 1700000500, P::Second,
       "game-profiles.json"},
      {"clean", "clean", "", "", "failed", 2, 0, 1700000400, P::Second, "cleaner-last.json"},
      {"group:gpu", "group", "gpu", "", "held", 2, 0, 1700000300, P::Second, "tweaks-snapshot.json"},
      {"group:services", "group", "services", "", "held", 2, 0, 1700000200, P::File, "tweaks-snapshot.json"},
      {"tweaks", "tweaks", "", "", "changed", 3, 0, 1700000100, P::File, "tweaks-off.json"},
      {"restore_point", "restore_point", "", "", "made", 0, 0, 19675LL * 86400, P::Day, "restore.json"},
  };
  EXPECT_EQ(build_activity_feed().value(), expected);
}

// The text is compared whole, so a renamed, added or reordered field fails here. The time of -1
// shows that it is written as a signed number.
TEST_F(ActivityFeed, ItemJsonHasItsFieldsInOrder) {
  const ActivityItem item{"timer:0.5ms", "timer", "0.5ms", "", "0.5ms", 0, 7, -1, P::Day, "timer.json"};
  EXPECT_EQ(json::write_compact(activity_item_json(item)),
            R"({"id":"timer:0.5ms","kind":"timer","subject":"0.5ms","label":"","state":"0.5ms","count":0,)"
            R"("bytes":7,"at":-1,"precision":"day","source":"timer.json"})");
}

// Each row prepares a few files; the feed must give exactly the listed ids,
// with the listed times and precisions.
TEST_F(ActivityFeed, DroppedAndBorderEntries) {
  // Holds the fields the rows are about; kind, state and source are compared in the full-list test
  // above.
  struct Expected {
    std::string id;
    std::int64_t at;
    ActivityPrecision precision;
    std::uint64_t count;
    std::string label;
  };
  struct Row {
    const char* label;
    std::function<void(const ActivityFeed&)> prepare;
    std::vector<Expected> expected;
  };
  // One service is always listed, so a clean that gets into the feed has a count of 1.
  const auto last_clean = [](engine::CleanState state, std::uint64_t at) {
    return json::write_compact(engine::last_clean_json({state, {"SysMain"}, std::nullopt, at}));
  };
  // An empty expected list means that the prepared file must give no entry at all.
  const Row rows[] = {
      {"unreadable timer gives no default entry",
       [](const ActivityFeed& f) { f.put("timer.json", R"({"choice":"0.5MS"})", 1700000000); },
       {}},
      {"restore day 0", [](const ActivityFeed& f) { f.put("restore.json", R"({"day":0})", 1700000000); }, {}},
      {"restore day past the largest time",
       [](const ActivityFeed& f) { f.put("restore.json", R"({"day":18446744073709551615})", 1); },
       {{"restore_point", std::numeric_limits<std::int64_t>::max(), P::Day, 0, ""}}},
      {"idle clean",
       [&](const ActivityFeed& f) {
         // The recorded time is valid, so the idle state alone has to keep this entry out.
         f.put("cleaner-last.json", last_clean(engine::CleanState::Idle, 1700000000), 1);
       },
       {}},
      {"clean at time 0",
       [&](const ActivityFeed& f) {
         // The reverse case: the state would be shown, but a time of 0 means there is nothing to
         // date it by.
         f.put("cleaner-last.json", last_clean(engine::CleanState::Restored, 0), 1);
       },
       {}},
      {"restored clean",
       [&](const ActivityFeed& f) {
         // Same state as the row before with a real time, which is enough to bring the entry in.
         f.put("cleaner-last.json", last_clean(engine::CleanState::Restored, 1700000000), 1);
       },
       {{"clean", 1700000000, P::Second, 1, ""}}},
      {"disk report of a dry run",
       [](const ActivityFeed& f) {
         // The report has a valid time, so a missing one cannot be the reason why no entry
         // appears.
         engine::Report scan;
         scan.at = 1700000000;
         scan.dry_run = true;
         f.put("disk-clean-last.json", json::write_compact(engine::report_json(scan)), 1);
       },
       {}},
      {"empty power plan text",
       [](const ActivityFeed& f) { f.put("power-plan.json", R"({"guid":""})", 1700000000); },
       {{"power_plan", 1700000000, P::File, 0, ""}}},
      {"disarmed auto boost", [](const ActivityFeed& f) { f.put("auto.json", R"({"on":false})", 5); },
       {{"auto", 5, P::File, 0, ""}}},
      {"preset without a profile and with untracked groups only",
       [](const ActivityFeed& f) {
         // Neither group is counted or dated, so the count is 0 and the time falls back to the
         // book's file time. The missing profile leaves the label empty without dropping the
         // entry.
         f.put("game-profiles.json", R"({"active":{"game":"steam:570","groups":["timer","islc"]}})", 1700000000);
       },
       {{"preset:steam:570", 1700000000, P::File, 0, ""}}},
      {"preset whose groups have no time",
       [](const ActivityFeed& f) {
         // The store is saved without group times, so two fallbacks are seen side by side: the
         // group takes the store's file time, 1700000300, and the preset takes the book's,
         // 1700000100.
         engine::GroupSnapshot store;
         store.gpu = engine::Snapshot{{ActivityFeed::reg("a")}, std::nullopt, {}, {}, {}, std::nullopt};
         // A failure here leaves only this lambda; the row's comparisons still run and report on
         // their own.
         ASSERT_TRUE(engine::save_snapshots(store).ok());
         f.stamp("tweaks-snapshot.json", 1700000300);
         // The name is outside ASCII, to show that a label reaches the feed with its UTF-8 text
         // unchanged.
         f.put("game-profiles.json", R"({"profiles":{"user:1":{"name":"بازی من"}},)"
                                     R"("active":{"game":"user:1","groups":["gpu"]}})",
               1700000100);
       },
       {{"group:gpu", 1700000300, P::File, 1, ""}, {"preset:user:1", 1700000100, P::File, 1, "بازی من"}}},
      {"active preset without a game id",
       [](const ActivityFeed& f) { f.put("game-profiles.json", R"({"active":{"game":"","groups":["gpu"]}})", 1); },
       {}},
      {"equal times order by id, a prefix first",
       [](const ActivityFeed& f) {
         // All three files get time 9, so the ids alone decide: "timer:default" precedes "tweaks"
         // because "i" sorts before "w". The empty object and the empty list still give entries,
         // with a count of 0.
         f.put("timer.json", R"({"choice":"default"})", 9);
         f.put("tweaks-off.json", R"({})", 9);
         f.put("apps.json", R"({"selected":[]})", 9);
       },
       {{"apps", 9, P::File, 0, ""}, {"timer:default", 9, P::File, 0, ""}, {"tweaks", 9, P::File, 0, ""}}},
#ifndef _WIN32
      {"file time before 1970",
       [](const ActivityFeed& f) { f.put("auto.json", R"({"on":true})", -10); },
       {}},
#endif
  };
  for (const Row& row : rows) {
    // Without this, files of an earlier row would add their entries to the next one.
    std::filesystem::remove_all(dir_.path() / "Tarvex");
    row.prepare(*this);
    std::vector<Expected> got;
    const std::vector<ActivityItem> feed = build_activity_feed().value();
    for (const ActivityItem& item : feed) {
      got.push_back({item.id, item.at, item.precision, item.count, item.label});
    }
    // Has to stop the test on a mismatch, since the loop below indexes both lists by the same i.
    // The checks inside the loop carry on, so one run shows all the differing fields of a row.
    ASSERT_EQ(got.size(), row.expected.size()) << row.label;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].id, row.expected[i].id) << row.label;
      EXPECT_EQ(got[i].at, row.expected[i].at) << row.label << " " << got[i].id;
      EXPECT_EQ(got[i].precision, row.expected[i].precision) << row.label << " " << got[i].id;
      EXPECT_EQ(got[i].count, row.expected[i].count) << row.label << " " << got[i].id;
      EXPECT_EQ(got[i].label, row.expected[i].label) << row.label << " " << got[i].id;
    }
  }
}

}  // namespace
}  // namespace tarvex::app
