/*
 * Checks the JSON form of the snapshot store in both directions, then the file that holds it on
 * disk. Two builder functions supply filled stores, which the text tests write, parse and write
 * again. Two tables of documents mark the border between input that makes the reader give up the
 * whole file and input it tolerates. The disk tests share a fixture that points APPDATA at a
 * temporary directory, so the snapshot path resolves there.
 */
#include "engine/tweaks/store/snapshot_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/common/utf8_path.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::engine {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// An empty store still names its groups, as nulls in a fixed order, with `at` last as an empty
// object. The reader does not need those nulls: "{}" parses to the same store.
constexpr const char* k_empty_store_json =
    R"({"game_mode":null,"power":null,"network":null,"storage":null,"gpu":null,"adapter":null,)"
    R"("peripheral":null,"services":null,"bios_tuner":null,"debloat":null,"apps":null,"at":{}})";

GroupSnapshot services_example() {
  GroupSnapshot store;
  // Snapshot is filled by position here and below: regs, power_plan, services, tasks, apps,
  // power_copy. A member inserted between these would shift the later values in these lists.
  store.services = Snapshot{{}, std::nullopt, {{"SysMain", true}, {"WSearch", true}, {"DiagTrack", false}}, {}, {}, std::nullopt};
  store.at["services"] = 1765850000;
  return store;
}

// Fills the optional members both ways, set and unset, so that the round trip covers each list
// type of a snapshot.
GroupSnapshot rich_store() {
  GroupSnapshot store = services_example();
  // The three values cover the forms of `previous`: absent, string and DWORD. 4294967295 is the
  // largest 32-bit value, one below the 4294967296 that the strict test expects to be refused.
  store.peripheral = Snapshot{
      {{Hive::Hklm, "SYSTEM\\CurrentControlSet\\Services\\kbdclass\\Parameters", "KeyboardDataQueueSize", std::nullopt},
       {Hive::Hkcu, "Control Panel\\Mouse", "MouseSpeed", RegValue::sz("1")},
       {Hive::Hklm, "SYSTEM\\x", "ACSettingIndex", RegValue::dword(4294967295u)}},
      std::nullopt, {}, {}, {}, std::nullopt};
  store.power = Snapshot{{}, "381b4222-f694-41f0-9685-ff5bb260df2e", {}, {}, {}, std::nullopt};
  store.power->power_copy = "5a1c0000-0000-4000-8000-000000000007";
  store.debloat = Snapshot{{}, std::nullopt, {{"WerSvc", false}}, {{"\\Microsoft\\Windows\\Feedback\\Siuf\\DmClient", true}}, {}, std::nullopt};
  // The line entry has `created` true and `added` false, so swapping the two on the way out or in
  // would show. The settings pair a nested key path without a previous value with a single key
  // that has one.
  store.apps = Snapshot{{}, std::nullopt, {}, {},
                        {{"chrome",
                          {{"C:\\Users\\روزبه\\Local State", {"hardware_acceleration_mode", "enabled"}, std::nullopt},
                           {"C:\\d\\settings.json", {"enableHardwareAcceleration"}, true}},
                          {{"C:\\p\\user.js", true, false}},
                          {{Hive::Hkcu, "Software\\Valve\\Steam", "H264HWAccel", RegValue::dword(1)}}}}, std::nullopt};
  store.at["peripheral"] = 7;
  // This is 2^64 - 1, the largest value `at` can hold. A reader passing it through a double or a
  // signed integer could not give it back exactly.
  store.at["apps"] = 18446744073709551615ull;
  store.at["adapter"] = 3;  // an `at` entry without a snapshot survives
  return store;
}

TEST(SnapshotFile, WritesTheExactCompactForm) {
  EXPECT_EQ(snapshots_to_json(GroupSnapshot{}), k_empty_store_json);
  EXPECT_EQ(snapshots_to_json(services_example()),
            R"({"game_mode":null,"power":null,"network":null,"storage":null,"gpu":null,"adapter":null,)"
            R"("peripheral":null,"services":{"regs":[],"power_plan":null,"services":[{"name":"SysMain",)"
            R"("was_running":true},{"name":"WSearch","was_running":true},{"name":"DiagTrack","was_running":false}],)"
            R"("tasks":[],"apps":[]},"bios_tuner":null,"debloat":null,"apps":null,"at":{"services":1765850000}})");
  GroupSnapshot store;
  store.peripheral = Snapshot{
      {{Hive::Hklm, "SYSTEM\\CurrentControlSet\\Services\\kbdclass\\Parameters", "KeyboardDataQueueSize", std::nullopt},
       {Hive::Hkcu, "p", "n", RegValue::dword(200)},
       {Hive::Hkcu, "p", "s", RegValue::sz("0")}},
      std::nullopt, {}, {}, {}, std::nullopt};
  const std::string text = snapshots_to_json(store);
  // The doubled backslashes are literal in this raw string, because JSON escapes each one. The
  // stored path has single backslashes.
  EXPECT_NE(text.find(R"({"hive":"Hklm","path":"SYSTEM\\CurrentControlSet\\Services\\kbdclass\\Parameters",)"
                      R"("name":"KeyboardDataQueueSize","previous":null})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("previous":{"Dword":200})"), std::string::npos);
  EXPECT_NE(text.find(R"("previous":{"Sz":"0"})"), std::string::npos);

  // The record of an unnamed power scheme copy is written only while set.
  GroupSnapshot copying;
  copying.power = Snapshot{{}, "381b4222-f694-41f0-9685-ff5bb260df2e", {}, {}, {}, std::nullopt};
  copying.power->power_copy = "5a1c0000-0000-4000-8000-000000000001";
  EXPECT_NE(snapshots_to_json(copying).find(R"("tasks":[],"apps":[],"power_copy":"5a1c0000-0000-4000-8000-000000000001"})"),
            std::string::npos);
  // An unset copy leaves no member at all, unlike power_plan, which is written as null when unset.
  copying.power->power_copy.reset();
  EXPECT_EQ(snapshots_to_json(copying).find("power_copy"), std::string::npos);
}

TEST(SnapshotFile, ReadsBackWhatItWrote) {
  const GroupSnapshot store = rich_store();
  const std::string text = snapshots_to_json(store);
  const auto read = snapshots_from_json(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, store);
  // Writing the parsed store again must give the same bytes, so loading and saving without a
  // change leaves the text as it was.
  EXPECT_EQ(snapshots_to_json(*read), text);
  // `at` keys come out in ascending byte order.
  EXPECT_LT(text.find("\"adapter\":3"), text.find("\"apps\":18446744073709551615"));
  // The digits matter in the search text: "apps" also names a group and a list inside each
  // snapshot, and only the `at` entry is followed by 1844.
  EXPECT_LT(text.find("\"apps\":1844"), text.find("\"peripheral\":7"));
  EXPECT_NE(text.find("روزبه"), std::string::npos);  // UTF-8 written raw
}

// One valid group snapshot embedded in every invalid document below, to show
// that a single violation drops every group of the file.
std::string with_valid_group(std::string_view rest) {
  // The given text follows a comma and is closed by the root's brace, so it must hold at least one
  // member and no trailing comma. Passing "gpu":null gives {"game_mode":{...},"gpu":null}.
  return std::string(R"({"game_mode":{"regs":[],"services":[]},)") + std::string(rest) + "}";
}

TEST(SnapshotFile, StrictReadingRefusesTheWholeFile) {
  // Stops inside an open registry entry, so the text added must supply `previous` and close what
  // is open. In {"Dword":-1}}]} the first brace ends `previous`, the second the entry, the bracket
  // the list and the last brace the group.
  const std::string reg_prefix = R"("gpu":{"services":[],"regs":[{"hive":"Hkcu","path":"p","name":"n",)";
  // Pairs a label with a document. Some limits are narrow: 1.0 is refused as a DWORD although it
  // is whole, `tasks` may be missing but not null, and a repeated group is refused even when both
  // values are null. The last document puts its bad bytes in an unknown member: 0xC3 needs a
  // continuation byte and 0x28 is not one, so skipped members are still checked for encoding.
  const std::vector<std::pair<std::string, std::string>> invalid = {
      {"empty file", ""},
      {"spaces only", "   \n"},
      {"byte-order mark", "\xEF\xBB\xBF{}"},
      {"root is a number", "1"},
      {"root is null", "null"},
      {"text after the root", "{} x"},
      {"lower-case hive", with_valid_group(R"("gpu":{"services":[],"regs":[{"hive":"hkcu","path":"p","name":"n"}]})")},
      {"negative dword", with_valid_group(reg_prefix + R"("previous":{"Dword":-1}}]})")},
      {"dword too large", with_valid_group(reg_prefix + R"("previous":{"Dword":4294967296}}]})")},
      {"dword as fraction", with_valid_group(reg_prefix + R"("previous":{"Dword":1.0}}]})")},
      {"previous as text", with_valid_group(reg_prefix + R"("previous":"Dword"}]})")},
      {"previous with two members", with_valid_group(reg_prefix + R"("previous":{"Dword":1,"Sz":"a"}}]})")},
      {"previous of another kind", with_valid_group(reg_prefix + R"("previous":{"Binary":1}}]})")},
      {"was_running as number", with_valid_group(R"("services":{"regs":[],"services":[{"name":"a","was_running":1}]})")},
      {"regs twice", with_valid_group(R"("gpu":{"regs":[],"regs":[],"services":[]})")},
      {"group twice", with_valid_group(R"("gpu":null,"gpu":null)")},
      {"no regs", with_valid_group(R"("gpu":{"services":[]})")},
      {"no services", with_valid_group(R"("gpu":{"regs":[]})")},
      {"regs null", with_valid_group(R"("gpu":{"regs":null,"services":[]})")},
      {"tasks null", with_valid_group(R"("gpu":{"regs":[],"services":[],"tasks":null})")},
      {"apps null", with_valid_group(R"("gpu":{"regs":[],"services":[],"apps":null})")},
      {"power_plan number", with_valid_group(R"("power":{"regs":[],"services":[],"power_plan":5})")},
      {"power_copy number", with_valid_group(R"("power":{"regs":[],"services":[],"power_copy":5})")},
      {"power_copy twice", with_valid_group(R"("power":{"regs":[],"services":[],"power_copy":"a","power_copy":"a"})")},
      {"group as array", with_valid_group(R"("gpu":[])")},
      {"at value negative", with_valid_group(R"("at":{"gpu":-1})")},
      {"at value text", with_valid_group(R"("at":{"gpu":"1"})")},
      {"at null", with_valid_group(R"("at":null)")},
      {"app without lines", with_valid_group(R"("apps":{"regs":[],"services":[],"apps":[{"app":"x","settings":[],"regs":[]}]})")},
      {"setting previous text",
       with_valid_group(R"("apps":{"regs":[],"services":[],"apps":[{"app":"x","settings":[{"path":"p","keys":["k"],)"
                        R"("previous":"true"}],"lines":[],"regs":[]}]})")},
      {"invalid utf-8", with_valid_group("\"gpu\":null,\"x\":\"\xC3\x28\"")},
  };
  // EXPECT lets the loop go on after a failure, and the label tells which document was accepted.
  for (const auto& [what, text] : invalid) EXPECT_FALSE(snapshots_from_json(text)) << what;
}

TEST(SnapshotFile, LenientWhereTheFormatAllows) {
  struct Case {
    const char* what;
    std::string text;
    GroupSnapshot expected;
  };
  GroupSnapshot only_game_mode;
  // A default Snapshot is a group that is present with nothing recorded, which does not compare
  // equal to an absent group.
  only_game_mode.game_mode = Snapshot{};
  GroupSnapshot absent_previous;
  // Expected both for a null `previous` and for a missing one, as the two mean the same.
  absent_previous.gpu = Snapshot{{{Hive::Hklm, "p", "n", std::nullopt}}, std::nullopt, {}, {}, {}, std::nullopt};
  GroupSnapshot no_copy;
  no_copy.power = Snapshot{{}, "381b4222-f694-41f0-9685-ff5bb260df2e", {}, {}, {}, std::nullopt};
  GroupSnapshot at_later_wins;
  // Repeated names in `at` are allowed, unlike repeated groups: gpu given as 1 and then 2 ends as
  // 2. The name zzz matches no group and is still kept.
  at_later_wins.at = {{"gpu", 2}, {"zzz", 5}};
  const std::vector<Case> cases = {
      {"empty object", "{}", {}},
      {"white space around", " \t\r\n{}\n ", {}},
      {"group null is absent", R"({"gpu":null})", {}},
      {"timer, islc and others skipped", R"({"timer":{"x":1},"islc":5,"other":[1,2]})", {}},
      {"tasks and apps may be missing", R"({"game_mode":{"services":[],"regs":[]}})", only_game_mode},
      {"members in any order, unknown skipped",
       R"({"gpu":{"extra":{"a":1},"regs":[{"name":"n","previous":null,"path":"p","hive":"Hklm","x":0}],"services":[]}})",
       absent_previous},
      {"previous missing", R"({"gpu":{"regs":[{"hive":"Hklm","path":"p","name":"n"}],"services":[]}})", absent_previous},
      {"power_copy null or missing is absent",
       R"({"power":{"regs":[],"power_plan":"381b4222-f694-41f0-9685-ff5bb260df2e","services":[],"power_copy":null}})",
       no_copy},
      {"at names free, later value kept", R"({"at":{"gpu":1,"zzz":5,"gpu":2}})", at_later_wins},
  };
  for (const Case& c : cases) {
    const auto read = snapshots_from_json(c.text);
    // ASSERT leaves the test here, so an empty optional is never dereferenced on the next line.
    ASSERT_TRUE(read) << c.what;
    EXPECT_EQ(*read, c.expected) << c.what;
  }
}

// `dir` must be declared before `appdata`, whose initializer uses its path. Destruction runs in
// reverse, so the variable's guard ends before the directory's. Each test gets its own fixture
// object.
class SnapshotFileOnDisk : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedEnv appdata{"APPDATA", path_to_utf8(dir.path())};
};

TEST_F(SnapshotFileOnDisk, SaveLoadDeleteAndStates) {
  EXPECT_EQ(snapshot_path(), dir.path() / "Tarvex" / "tweaks-snapshot.json");
  EXPECT_EQ(read_snapshot_file().state, SnapshotFileState::Missing);
  // Loading gives an empty store for a missing file and, further down, for an unreadable one. Only
  // the state from read_snapshot_file tells the two apart.
  EXPECT_EQ(load_snapshots(), GroupSnapshot{});
  EXPECT_TRUE(delete_snapshots().ok());  // nothing to delete is success

  ASSERT_TRUE(save_snapshots(rich_store()).ok());
  EXPECT_EQ(testing::read_file(snapshot_path()), snapshots_to_json(rich_store()));
  const SnapshotFileRead read = read_snapshot_file();
  EXPECT_EQ(read.state, SnapshotFileState::Valid);
  EXPECT_EQ(read.store, rich_store());

  // Cut off after a member name, so the text is not complete JSON.
  testing::write_file(snapshot_path(), "{\"gpu\":");
  EXPECT_EQ(read_snapshot_file().state, SnapshotFileState::Unreadable);
  EXPECT_EQ(load_snapshots(), GroupSnapshot{});
  EXPECT_EQ(testing::read_file(snapshot_path()), "{\"gpu\":");  // left untouched

  ASSERT_TRUE(delete_snapshots().ok());
  EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
}

TEST_F(SnapshotFileOnDisk, UnreadableFileIsSetAsideUnderATimedName) {
  testing::write_file(snapshot_path(), "corrupt one");
  const auto first = set_aside_snapshot_file();
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
  EXPECT_EQ(testing::read_file(*first), "corrupt one");
  const std::string name = path_to_utf8(first->filename());
  EXPECT_EQ(name.rfind("tweaks-snapshot-unreadable-", 0), 0u) << name;
  // The pattern stands for 47 characters. Comparing lengths avoids depending on the clock, and
  // also shows that the first name carries no extra suffix.
  EXPECT_EQ(name.size(), std::string("tweaks-snapshot-unreadable-YYYYMMDD-HHMMSS.json").size()) << name;

  // A second one within the same second gets a name of its own.
  testing::write_file(snapshot_path(), "corrupt two");
  const auto second = set_aside_snapshot_file();
  ASSERT_TRUE(second.ok());
  // Holds even if the clock ticks between the two calls, since the times in the names then differ.
  EXPECT_NE(*first, *second);
  // The first file must keep its content, which shows that the second move did not replace it.
  EXPECT_EQ(testing::read_file(*first), "corrupt one");
  EXPECT_EQ(testing::read_file(*second), "corrupt two");

  // Both moves emptied the path, so this one fails, whereas delete_snapshots counts a missing file
  // as success.
  EXPECT_FALSE(set_aside_snapshot_file().ok());  // no file to move
}

}  // namespace
}  // namespace tarvex::engine
