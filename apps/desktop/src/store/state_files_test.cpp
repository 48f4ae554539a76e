/*
 * Checks the state files' exact bytes, what their readers accept and refuse, their time stamps,
 * and the locked update of prefs.json. The fixture points APPDATA at a temporary folder, so the
 * real loaders and savers work on real files there. Bytes go in through put() and come out through
 * a loader, or a record is saved and the file's text compared. Owed flags are process-wide and
 * would outlive a fixture, but no test here makes a give-back.
 */
#include "apps/desktop/src/store/state_files.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "apps/desktop/src/store/elevation_request.hpp"
#include "apps/desktop/src/store/state_file_io.hpp"
#include "apps/desktop/src/store/tweaks_off.hpp"
#include "apps/desktop/src/test_support/file_time.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::app {
namespace {

using engine::GroupId;
using engine::TimerChoice;
using tarvex::testing::read_file;
using tarvex::testing::ScopedEnv;
using tarvex::testing::TempDir;
using tarvex::testing::write_file;

// The data folder is not created up front: put() makes it, and so does a first save, so a test
// that does neither runs without one.
class StateFiles : public ::testing::Test {
 protected:
  std::filesystem::path file(std::string_view name) const { return dir_.path() / "Tarvex" / path_from_utf8(name); }
  void put(std::string_view name, std::string_view bytes) const {
    std::filesystem::create_directories(dir_.path() / "Tarvex");
    write_file(file(name), bytes);
  }

  // Must stand before appdata_, whose initialiser reads its path. Members are destroyed in reverse
  // order, so the variable's guard goes before the folder does.
  TempDir dir_;
  ScopedEnv appdata_{"APPDATA", path_to_utf8(dir_.path())};
};

// All thirteen flags in the saver's order, five of them true. The opening {"timer":true is 13
// characters long (1 + 7 + 1 + 4), and the tests below cut the text at 1 or 13, so that opening
// has to stay.
constexpr std::string_view k_prefs =
    R"({"timer":true,"islc":false,"game_mode":true,"power":false,"network":false,"storage":true,"gpu":false,)"
    R"("adapter":false,"peripheral":false,"services":true,"bios_tuner":false,"debloat":false,"apps":true})";

TEST_F(StateFiles, PathsLieInTheDataFolder) {
  const std::pair<std::filesystem::path, const char*> rows[] = {
      {group_prefs_path(), "prefs.json"},         {timer_pref_path(), "timer.json"},
      {apps_pref_path(), "apps.json"},            {auto_boost_path(), "auto.json"},
      {restore_day_path(), "restore.json"},       {power_plan_pref_path(), "power-plan.json"},
      {tweaks_off_path(), "tweaks-off.json"},     {elevation_request_path(), "elevation.json"},
      {startup_path(), "startup.json"},
  };
  for (const auto& [path, name] : rows) EXPECT_EQ(path, file(name)) << name;
  // Asking for the paths must not create the folder as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Tarvex"));
}

TEST_F(StateFiles, NoDataFolderGivesEveryDefault) {
  EXPECT_EQ(load_group_prefs(), GroupPrefs{});
  EXPECT_FALSE(load_timer_pref());
  EXPECT_FALSE(load_apps_pref());
  EXPECT_FALSE(load_auto_boost());
  EXPECT_FALSE(load_power_plan_pref());
  EXPECT_FALSE(load_restore_day());
  EXPECT_FALSE(load_tweaks_off());
  EXPECT_TRUE(tweaks_off_for_group("gpu").empty());
  EXPECT_FALSE(load_startup());
  EXPECT_FALSE(take_elevation_request("0123456789abcdef0123456789abcdef"));
}

// Each golden text is read and saved again; the file must come back byte for byte.
TEST_F(StateFiles, EveryFileRoundTripsByteForByte) {
  struct Row {
    const char* name;
    std::string golden;
    std::function<Status()> resave;
  };
  // value() throws when the loader refuses the golden text, so such a row fails at once instead of
  // saving a default.
  const auto resave_timer = [] { return save_timer_pref(load_timer_pref().value().record.choice); };
  const auto resave_apps = [] { return save_apps_pref(load_apps_pref().value().record.selected); };
  const auto resave_restore = [] { return save_restore_day(load_restore_day().value()); };
  // The apps rows cover an empty list, non-ASCII text kept as it is, and a quote, backslash, tab
  // and control character written as escapes. The largest day is 2^64 - 1, which a detour through
  // a signed or floating type would change.
  const Row rows[] = {
      {"prefs.json", std::string(k_prefs), [] { return save_group_prefs(load_group_prefs()); }},
      {"timer.json", R"({"choice":"default"})", resave_timer},
      {"timer.json", R"({"choice":"1ms"})", resave_timer},
      {"timer.json", R"({"choice":"0.5ms"})", resave_timer},
      {"apps.json", R"({"selected":["discord","chrome","steam"]})", resave_apps},
      {"apps.json", R"({"selected":[]})", resave_apps},
      {"apps.json", "{\"selected\":[\"برنامه\",\"a\\\"b\\\\c\",\"tab\\there\\u0001\"]}", resave_apps},
      {"auto.json", R"({"on":true})", [] { return save_auto_boost(load_auto_boost().value().record.on); }},
      {"auto.json", R"({"on":false})", [] { return save_auto_boost(load_auto_boost().value().record.on); }},
      {"restore.json", R"({"day":20437})", resave_restore},
      {"restore.json", R"({"day":18446744073709551615})", resave_restore},
      {"power-plan.json", R"({"guid":"381b4222-f694-41f0-9685-ff5bb260df2e"})",
       [] { return save_power_plan_pref(load_power_plan_pref().value().record.guid); }},
      {"power-plan.json", R"({"guid":""})",
       [] { return save_power_plan_pref(load_power_plan_pref().value().record.guid); }},
      {"startup.json", R"({"autostart":true})", [] { return save_startup(load_startup()); }},
      {"startup.json", R"({"autostart":false})", [] { return save_startup(load_startup()); }},
  };
  for (const Row& row : rows) {
    put(row.name, row.golden);
    ASSERT_TRUE(row.resave().ok()) << row.golden;
    // Comparing the whole text also pins the field order and the absence of spaces and of a final
    // newline.
    EXPECT_EQ(read_file(file(row.name)), row.golden);
  }
}

TEST_F(StateFiles, SaversWriteTheCompactForm) {
  GroupPrefs prefs;
  prefs[GroupId::timer] = true;
  prefs[GroupId::apps] = true;
  ASSERT_TRUE(save_group_prefs(prefs).ok());
  EXPECT_EQ(read_file(file("prefs.json")),
            R"({"timer":true,"islc":false,"game_mode":false,"power":false,"network":false,"storage":false,)"
            R"("gpu":false,"adapter":false,"peripheral":false,"services":false,"bios_tuner":false,"debloat":false,)"
            R"("apps":true})");
  ASSERT_TRUE(save_timer_pref(TimerChoice::OneMs).ok());
  EXPECT_EQ(read_file(file("timer.json")), R"({"choice":"1ms"})");
  ASSERT_TRUE(save_apps_pref({}).ok());
  EXPECT_EQ(read_file(file("apps.json")), R"({"selected":[]})");
  ASSERT_TRUE(save_restore_day(0).ok());
  EXPECT_EQ(read_file(file("restore.json")), R"({"day":0})");
}

// Every variant holds values that differ from the default, so reading any of
// them as a record would show.
TEST_F(StateFiles, MalformedFilesReadAsTheirDefault) {
  struct Row {
    const char* name;
    std::string bytes;
  };
  const std::string bom = "\xEF\xBB\xBF";
  // k_prefs without its last field, apps: one missing flag must refuse the other twelve.
  const std::string twelve_fields =
      R"({"timer":true,"islc":false,"game_mode":true,"power":false,"network":false,"storage":true,"gpu":false,)"
      R"("adapter":false,"peripheral":false,"services":true,"bios_tuner":false,"debloat":false})";
  // substr(13) drops {"timer":true, so the row starting {"timer":1 differs from k_prefs in that
  // one value. substr(1) drops just the brace, so its row holds timer twice. The day
  // 18446744073709551616 is 2^64, one more than fits, while 20437.0 and 2e4 are whole numbers in a
  // form the reader refuses.
  const Row rows[] = {
      {"prefs.json", ""},
      {"prefs.json", bom + std::string(k_prefs)},
      {"prefs.json", twelve_fields},
      {"prefs.json", R"({"timer":1)" + std::string(k_prefs.substr(13))},
      {"prefs.json", R"({"timer":true,)" + std::string(k_prefs.substr(1))},
      {"prefs.json", std::string(k_prefs) + "x"},
      {"prefs.json", std::string(k_prefs) + "{}"},
      {"prefs.json", std::string(k_prefs) + "//"},
      {"prefs.json", "[" + std::string(k_prefs) + "]"},
      {"prefs.json", R"({"Timer":true)" + std::string(k_prefs.substr(13))},
      {"prefs.json", "null"},
      {"timer.json", R"({"choice":"1MS"})"},
      {"timer.json", R"({"choice":"Default"})"},
      {"timer.json", R"({"choice":"0.5Ms"})"},
      {"timer.json", R"({"choice":"2ms"})"},
      {"timer.json", R"({"choice":1})"},
      {"timer.json", R"({"choice":"1ms","choice":"1ms"})"},
      {"timer.json", R"({"Choice":"1ms"})"},
      {"timer.json", R"({})"},
      {"timer.json", bom + R"({"choice":"1ms"})"},
      {"timer.json", "\"1ms\""},
      {"apps.json", R"({"selected":"discord"})"},
      {"apps.json", R"({"selected":["discord",1]})"},
      {"apps.json", R"({"selected":["discord",null]})"},
      {"apps.json", R"({"selected":[],"selected":[]})"},
      {"apps.json", "{\"selected\":[\"\xFF\"]}"},
      {"auto.json", R"({"on":1})"},
      {"auto.json", R"({"on":"true"})"},
      {"auto.json", R"({"on":true,"on":true})"},
      {"auto.json", R"({"On":true})"},
      {"auto.json", R"([true])"},
      {"auto.json", R"({"on":true} {"on":true})"},
      {"restore.json", R"({"day":-1})"},
      {"restore.json", R"({"day":20437.0})"},
      {"restore.json", R"({"day":2e4})"},
      {"restore.json", R"({"day":18446744073709551616})"},
      {"restore.json", R"({"day":"20437"})"},
      {"restore.json", R"({"day":null})"},
      {"power-plan.json", R"({"guid":null})"},
      {"power-plan.json", R"({"guid":["381b4222-f694-41f0-9685-ff5bb260df2e"]})"},
      {"power-plan.json", R"({"GUID":"381b4222-f694-41f0-9685-ff5bb260df2e"})"},
      {"tweaks-off.json", R"({"gpu":"hklm|a|b"})"},
      {"tweaks-off.json", R"({"gpu":["hklm|a|b",1]})"},
      {"tweaks-off.json", R"({"gpu":null})"},
      {"tweaks-off.json", R"([])"},
      {"tweaks-off.json", bom + R"({"gpu":["hklm|a|b"]})"},
      {"tweaks-off.json", R"({"gpu":["hklm|a|b"]}])"},
      {"startup.json", R"({"autostart":1})"},
      {"startup.json", R"({"autostart":true,"autostart":true})"},
      {"startup.json", R"([true])"},
      {"startup.json", bom + R"({"autostart":true})"},
      {"startup.json", R"({"autostart":true}x)"},
  };
  for (const Row& row : rows) {
    put(row.name, row.bytes);
    // The whole set of loaders runs on each row though only one file exists; the others are
    // missing and must give their defaults as well.
    EXPECT_EQ(load_group_prefs(), GroupPrefs{}) << row.bytes;
    EXPECT_FALSE(load_timer_pref()) << row.bytes;
    EXPECT_FALSE(load_apps_pref()) << row.bytes;
    EXPECT_FALSE(load_auto_boost()) << row.bytes;
    EXPECT_FALSE(load_restore_day()) << row.bytes;
    EXPECT_FALSE(load_power_plan_pref()) << row.bytes;
    EXPECT_FALSE(load_tweaks_off()) << row.bytes;
    EXPECT_FALSE(load_startup()) << row.bytes;
    // The loader leaves a malformed file as it is.
    EXPECT_EQ(read_file(file(row.name)), row.bytes);
    // Otherwise the next row's loaders would still meet this malformed file, and a failure could
    // come from either.
    std::filesystem::remove(file(row.name));
  }
}

TEST_F(StateFiles, ReadersSkipUnknownMembersAndJsonSpace) {
  // The unknown member comes first and holds nested values, so the reader must skip a whole
  // subtree before it reaches a known flag. substr(1) drops the brace that the new opening
  // supplies.
  put("prefs.json", " \r\n\t{\"fourteenth\":[1,{}]," + std::string(k_prefs.substr(1)) + "\n");
  const GroupPrefs prefs = load_group_prefs();
  EXPECT_TRUE(prefs[GroupId::timer]);
  EXPECT_TRUE(prefs[GroupId::services]);
  EXPECT_FALSE(prefs[GroupId::islc]);

  put("timer.json", R"({"extra":"x","choice":"default"})");
  EXPECT_EQ(load_timer_pref().value().record.choice, TimerChoice::Default);
  put("restore.json", R"({"day":0})");
  EXPECT_EQ(load_restore_day(), 0u);

  put("startup.json", "{}");
  EXPECT_FALSE(load_startup());
  put("startup.json", R"({"other":false,"autostart":true})");
  EXPECT_TRUE(load_startup());

  // Unlike in timer.json, a member may be repeated here: the last one wins whole, so ["b"] is gone
  // and not merged. Equal ids in a list, an empty list and the name zz are all kept.
  put("tweaks-off.json", R"({"gpu":["b"],"zz":[],"gpu":["a","a"]})");
  const TweaksOff expected{{"gpu", {"a", "a"}}, {"zz", {}}};
  EXPECT_EQ(load_tweaks_off().value().record, expected);
}

TEST_F(StateFiles, LoadersGiveTheFileTime) {
  ASSERT_TRUE(save_timer_pref(TimerChoice::HalfMs).ok());
  testing::set_file_time_unix(file("timer.json"), 1700000000);
  EXPECT_EQ(load_timer_pref().value().file_time, 1700000000);
  // The epoch itself counts as a time; only negative seconds are dropped.
  testing::set_file_time_unix(file("timer.json"), 0);
  EXPECT_EQ(load_timer_pref().value().file_time, 0);
#ifndef _WIN32
  // mingw's time setter cannot go before 1970; the check is the same code.
  testing::set_file_time_unix(file("timer.json"), -86400);
  // A time one day before 1970 (-86400 seconds) empties the stamp only; the record is still
  // loaded.
  const auto before_1970 = load_timer_pref();
  ASSERT_TRUE(before_1970);
  EXPECT_FALSE(before_1970->file_time);
#endif
  EXPECT_FALSE(file_time_unix(file("missing.json")));
}

TEST_F(StateFiles, AFolderInPlaceOfAFileReadsAsMissing) {
  std::filesystem::create_directories(file("auto.json"));
  EXPECT_FALSE(load_auto_boost());
  // The folder loads as nothing, like a missing file, but a save has to tell the two apart: it
  // fails with the read's error, which names the file.
  const Status saved = save_auto_boost(true);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "auto.json could not be read: not a regular file");
}

TEST(GroupPrefsFields, GetAndSetByExactIdText) {
  GroupPrefs prefs;
  group_pref_set(prefs, "bios_tuner", true);
  group_pref_set(prefs, "GPU", true);
  group_pref_set(prefs, "fourteenth", true);
  GroupPrefs expected;
  expected[GroupId::bios_tuner] = true;
  EXPECT_EQ(prefs, expected);
  EXPECT_TRUE(group_pref_get(prefs, "bios_tuner"));
  // "gpu" is a real id, so false here shows that setting "GPU" did not reach it. The others are no
  // ids: capitals, a hyphen, empty text and a trailing space each break the exact match.
  for (const char* text : {"gpu", "GPU", "bios-tuner", "", "bios_tuner "}) EXPECT_FALSE(group_pref_get(prefs, text)) << text;
}

TEST_F(StateFiles, UpdateWritesOnlyWhatChanged) {
  put("prefs.json", k_prefs);
  // A time far in the past marks the file: a rewrite would stamp the present, so finding 1000
  // again shows that nothing was written.
  testing::set_file_time_unix(file("prefs.json"), 1000);
  EXPECT_EQ(update_group_prefs([](GroupPrefs&) { return false; }).value(), false);
  EXPECT_EQ(file_time_unix(file("prefs.json")), 1000);
  EXPECT_EQ(update_group_prefs([](GroupPrefs& prefs) {
              prefs[GroupId::islc] = true;
              return true;
            }).value(),
            true);
  // The reload shows the new flag beside one the change did not touch, so it was made to the
  // file's content and not to the defaults.
  EXPECT_TRUE(load_group_prefs()[GroupId::islc]);
  EXPECT_TRUE(load_group_prefs()[GroupId::timer]);
}

// Two threads flip their own group many times; a lost update would leave one
// of them with the wrong parity.
TEST_F(StateFiles, ConcurrentPrefsUpdatesKeepEveryChange) {
  // Odd, so each flag ends opposite to its start: no file exists, both begin false, and 101 flips
  // give true. With 100, the expected record would equal the defaults that a missing file gives.
  constexpr int k_flips = 101;
  const auto flipper = [](GroupId id) {
    for (int i = 0; i < k_flips; ++i) {
      ASSERT_TRUE(update_group_prefs([id](GroupPrefs& prefs) {
                    // Each flip depends on the value just read: a stale record saved by the other
                    // thread would undo one flip and turn the final true into false.
                    prefs[id] = !prefs[id];
                    return true;
                  }).ok());
    }
  };
  std::thread first(flipper, GroupId::timer);
  std::thread second(flipper, GroupId::islc);
  first.join();
  second.join();
  GroupPrefs expected;
  expected[GroupId::timer] = true;
  expected[GroupId::islc] = true;
  EXPECT_EQ(load_group_prefs(), expected);
}

}  // namespace
}  // namespace tarvex::app
