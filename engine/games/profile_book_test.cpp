/*
 * Exercises the stored book of per-game presets: parsing and writing its JSON, then starting,
 * ending, resetting and partly releasing a preset on a simulated machine. The plain TEST cases
 * work on text alone, while the fixture cases go through a book file under a temporary APPDATA and
 * a SimHost. Three records have to agree: the book's active entry, the snapshots of applied groups
 * and the machine state. A typical case stores a preset, activates it, disturbs the file or the
 * quit gate, then ends the preset and compares the machine with a state taken earlier. An end the
 * file could not record lives on in process memory, so cases that imitate a new process drop that
 * memory first.
 */
#include "engine/games/profile_book.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "engine/common/quit_gate.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/book_breaking_host.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/set_aside_record.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/groups/power_plans.hpp"
#include "engine/tweaks/groups/tweak_item.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

using testing::ScopedEnv;
using testing::BookBreakingHost;
using testing::TempDir;
using testing::read_file;
using testing::write_file;
using Texts = std::vector<std::string>;

// Serves as both the input and the expected output of a round trip, so it must stay compact, with
// its keys sorted ("local:cs2" before "steam:570") and "active" last.
constexpr std::string_view k_book =
    R"({"profiles":{"local:cs2":{"id":"local:cs2","name":"Counter-Strike 2","groups":["game_mode","power"]},)"
    R"("steam:570":{"id":"steam:570","name":"دوتا","groups":[]}},"active":{"game":"local:cs2","groups":["power"]}})";

TEST(ProfileBookFile, ReadsTheStoredPresetsAndTheActiveOne) {
  const auto book = parse_profile_book(k_book);
  ASSERT_TRUE(book);
  ASSERT_EQ(book->profiles.size(), 2u);
  EXPECT_EQ(book->profiles.at("local:cs2"), (GameProfile{"local:cs2", "Counter-Strike 2", {"game_mode", "power"}}));
  EXPECT_EQ(book->profiles.at("steam:570").name, "دوتا");
  EXPECT_EQ(book->active, (ActiveProfile{"local:cs2", {"power"}}));
  EXPECT_EQ(profile_book_json(*book), k_book);
}

TEST(ProfileBookFile, MissingMembersReadAsDefaultsAndOthersAreSkipped) {
  struct Row {
    const char* bytes;
    ProfileBook expected;
  };
  // The outer key and the inner id are independent: {"g":{}} gives a profile with an empty id, not
  // "g", and the next row keeps "other" under "g". Unknown members such as "extra" and "x" are
  // skipped whatever they hold, and whitespace around the object is accepted.
  const Row rows[] = {
      {"{}", {}},
      {R"({"active":null})", {}},
      {R"({"extra":[1,2],"profiles":{}})", {}},
      {R"({"profiles":{"g":{}}})", {{{"g", GameProfile{}}}, std::nullopt}},
      {R"({"profiles":{"g":{"id":"other","name":"N","x":1}}})", {{{"g", GameProfile{"other", "N", {}}}}, std::nullopt}},
      {R"({"active":{}})", {{}, ActiveProfile{}}},
      {R"({"active":{"game":"steam:1"}})", {{}, ActiveProfile{"steam:1", {}}}},
      {" {\"active\":{\"groups\":[\"gpu\"]}}\n", {{}, ActiveProfile{"", {"gpu"}}}},
  };
  for (const Row& row : rows) EXPECT_EQ(parse_profile_book(row.bytes), row.expected) << row.bytes;
}

// Each of these, found in the file, reads as the empty book.
const char* const k_unreadable_books[] = {
    "",
    "\xEF\xBB\xBF{}",
    "{} {}",
    "{}x",
    "[]",
    "null",
    R"({"profiles":[]})",
    R"({"profiles":{},"profiles":{}})",
    R"({"profiles":{"g":{"id":1}}})",
    R"({"profiles":{"g":{"name":null}}})",
    R"({"profiles":{"g":{"groups":["a",1]}}})",
    R"({"profiles":{"g":{"name":"a","name":"b"}}})",
    R"({"profiles":{"g":{},"g":{}}})",
    R"({"profiles":{"g":[]}})",
    R"({"active":"local:cs2"})",
    R"({"active":{"game":null}})",
    R"({"active":{"groups":"gpu"}})",
    R"({"active":{"game":"a","game":"a"}})",
    R"({"active":null,"active":null})",
};

// Leaving a member out is fine, but a present one of the wrong type, or a repeated one, rejects
// the whole book and not just its preset. "active" may be null, while "name" and "game" may not,
// and a repeated "active" fails even though both values are null.
TEST(ProfileBookFile, MalformedBooksAreUnreadable) {
  for (const char* bytes : k_unreadable_books) EXPECT_FALSE(parse_profile_book(bytes)) << bytes;
}

TEST(ProfileBookFile, WritesCompactlyInKeyOrderWithJsonEscapes) {
  ProfileBook book;
  // The ids go in out of order on purpose: the text must come out sorted by key, epic, local,
  // steam, user, so that equal books give equal bytes.
  for (const char* id : {"user:00ff", "steam:730", "local:valorant", "epic:Fortnite"}) {
    book.profiles[id] = GameProfile{id, "", {"game_mode"}};
  }
  book.profiles["user:00ff"].name = "C:\\Games\\\"بازی\"\n";
  EXPECT_EQ(profile_book_json(book),
            R"({"profiles":{"epic:Fortnite":{"id":"epic:Fortnite","name":"","groups":["game_mode"]},)"
            R"("local:valorant":{"id":"local:valorant","name":"","groups":["game_mode"]},)"
            R"("steam:730":{"id":"steam:730","name":"","groups":["game_mode"]},)"
            R"("user:00ff":{"id":"user:00ff","name":"C:\\Games\\\"بازی\"\n","groups":["game_mode"]}},"active":null})");
  // An empty book still writes both members. The reset cases below expect this same text in the
  // file.
  EXPECT_EQ(profile_book_json(ProfileBook{}), R"({"profiles":{},"active":null})");
  EXPECT_EQ(parse_profile_book(profile_book_json(book)), book);
}

// A data folder of its own, over a desktop machine whose registry keys exist
// for every item of the registry-only groups used here, so that apply and
// restore can leave the whole machine equal.
class ProfileBookTest : public ::testing::Test {
 protected:
  // The battery answer is dropped before and after each case, so that none carries over from one
  // test's host to the next.
  void SetUp() override {
    forget_battery_answer();
    // "power" has no keys prepared here. The one case that applies it takes its reference state
    // after power is already on, so it never needs power itself to be undone.
    for (const char* group : {"game_mode", "gpu", "network", "peripheral"}) {
      for (const RegTweak& item : gathered_items(group)) host.create_reg_key(item.hive, item.path);
    }
  }
  void TearDown() override { forget_battery_answer(); }

  // A failed ASSERT returns from this helper only; the test that called it runs on.
  void store(const GameProfile& profile) { ASSERT_TRUE(upsert_game_profile(profile)); }
  // Goes around the book's own writer, which is how the cases place malformed bytes or bring back
  // an earlier file. The folder is created first because nothing may have been saved yet.
  void write_book(std::string_view bytes) {
    std::filesystem::create_directories(profile_book_path().parent_path());
    write_file(profile_book_path(), bytes);
  }
  bool book_exists() const { return std::filesystem::exists(profile_book_path()); }
  // Reads the stored snapshots and not the book, so a case can catch the two disagreeing about
  // what is applied. The ids come in the order applied_groups gives, which the expected lists
  // follow: game_mode, network, gpu.
  std::vector<GroupId> held_snapshots() {
    std::vector<GroupId> ids;
    for (const auto& [id, snapshot] : applied_groups(load_snapshots())) ids.push_back(id);
    return ids;
  }

  // The order of these members matters: appdata is initialised from dir.path(), so dir must come
  // first. Destruction runs the other way, so the variable's guard goes before the folder it
  // points at.
  TempDir dir;
  ScopedEnv appdata{"APPDATA", path_to_utf8(dir.path())};
  SimHost host = SimHost::desktop();
};

TEST_F(ProfileBookTest, ReadersNeverRewriteAnUnreadableBook) {
  // Pins the book inside the temporary folder, which shows that the APPDATA override is in force
  // for the cases that write and delete it.
  EXPECT_EQ(profile_book_path(), dir.path() / "Tarvex" / "game-profiles.json");
  for (const char* bytes : k_unreadable_books) {
    write_book(bytes);
    EXPECT_EQ(load_profile_book(), ProfileBook{}) << bytes;
    EXPECT_TRUE(held_profile_groups().empty());
    EXPECT_FALSE(find_game_profile("local:cs2"));
    // Ending a preset can save the book, but one that reads as empty has no active preset to end,
    // so even this call must leave the unreadable bytes in place.
    EXPECT_FALSE(deactivate_profile(host).former);
    EXPECT_EQ(read_file(profile_book_path()), bytes);
  }
}

TEST_F(ProfileBookTest, TheFirstChangeSetsAnUnreadableBookAsideAndLogsIt) {
  // This is well-formed JSON of the wrong shape: "groups" is a string instead of an array, which
  // is enough to make the whole book unreadable.
  const char* const unreadable = R"({"profiles":{"steam:570":{"id":"steam:570","groups":"gpu"}}})";
  struct Row {
    const char* change;
    std::function<void(Host&)> run;
    ProfileBook after;
  };
  const GameProfile dota{"steam:570", "Dota 2", {"game_mode"}};
  const Row rows[] = {
      {"upsert", [&](Host&) { ASSERT_TRUE(upsert_game_profile(dota)); }, {{{"steam:570", dota}}, std::nullopt}},
      {"reset", [](Host& h) { ASSERT_TRUE(reset_game_profile(h, "steam:1")); }, {}},
      {"activate of a preset stored after", [&](Host& h) {
         ASSERT_TRUE(upsert_game_profile(dota));
         ASSERT_TRUE(activate_profile(h, "steam:570").active);
       }, {{{"steam:570", dota}}, ActiveProfile{"steam:570", {"game_mode"}}}},
  };
  for (const Row& row : rows) {
    write_book(unreadable);
    // Copies set aside by an earlier row are removed, because the check below expects exactly one.
    for (const auto& entry : std::filesystem::directory_iterator(profile_book_path().parent_path())) {
      if (path_to_utf8(entry.path().filename()).starts_with("game-profiles-unreadable-")) {
        std::filesystem::remove(entry.path());
      }
    }
    // Made anew for each row, so the count covers that row alone. The last row makes two changes
    // and still logs once: the upsert has already replaced the unreadable file by the time the
    // activation reads the book.
    testing::DiagnosticLines log;
    row.run(host);
    EXPECT_EQ(load_profile_book(), row.after) << row.change;
    // The copy must hold the original bytes unchanged, so that nothing the user had stored is lost
    // when the book starts again from empty.
    EXPECT_EQ(testing::set_aside_copies(profile_book_path()), std::vector<std::string>{unreadable}) << row.change;
    ASSERT_EQ(log.lines().size(), 1u) << row.change;
    EXPECT_NE(log.lines()[0].find("game-profiles.json"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("game-profiles-unreadable-"), std::string::npos) << log.lines()[0];
    (void)deactivate_profile(host);
  }
}

TEST_F(ProfileBookTest, ABookThatCannotBeReadIsNeverReplacedAndTheChangeAnswersWhy) {
  const GameProfile dota{"steam:570", "Dota 2", {"game_mode"}};
  store(dota);
  const std::string valid = read_file(profile_book_path());
  const struct {
    const char* change;
    std::function<Status()> run;
  } rows[] = {
      {"upsert", [&] { return upsert_game_profile(GameProfile{"steam:730", "CS2", {"gpu"}}); }},
      {"reset", [&] { return reset_game_profile(host, "steam:570"); }},
  };
  testing::DiagnosticLines log;
  for (const auto& row : rows) {
    Status changed;
    {
      // The file is held only within this block, since the test itself has to read it back
      // afterwards.
      const testing::HeldFile held(profile_book_path(), testing::HeldFile::Against::reads);
      changed = row.run();
    }
    ASSERT_FALSE(changed.ok()) << row.change;
    EXPECT_TRUE(changed.error().starts_with("game-profiles.json could not be read: ")) << changed.error();
    EXPECT_EQ(read_file(profile_book_path()), valid) << row.change;
  }
  // A file that cannot be opened is treated differently from one with bad contents: its presets
  // may be perfectly good, so it is neither set aside nor logged, and the caller gets the reason
  // instead.
  EXPECT_TRUE(testing::set_aside_copies(profile_book_path()).empty());
  EXPECT_TRUE(log.lines().empty());
}

// Which preset runs is unknown: neither an end nor a start touches a group,
// and both say why.
TEST_F(ProfileBookTest, ABookThatCannotBeReadStartsAndEndsNoPresetAndSaysWhy) {
  store({"steam:570", "Dota 2", {"gpu"}});
  store({"steam:730", "CS2", {"network"}});
  ASSERT_TRUE(activate_profile(host, "steam:570").active);
  const std::string valid = read_file(profile_book_path());
  const MachineState during = host.state();
  {
    const testing::HeldFile held(profile_book_path(), testing::HeldFile::Against::reads);
    // The preset is running, yet former is empty: with the book closed to reading, the call cannot
    // tell which preset to end, so it reports the failure through saved.
    const PresetEnd end = deactivate_profile(host);
    EXPECT_FALSE(end.former);
    ASSERT_FALSE(end.saved.ok());
    EXPECT_TRUE(end.saved.error().starts_with("game-profiles.json could not be read: ")) << end.saved.error();
    // A start must first end whatever runs now. As that is unknown, it gives up before applying
    // network, which the state comparison below confirms.
    const PresetStart start = activate_profile(host, "steam:730");
    EXPECT_FALSE(start.active);
    ASSERT_FALSE(start.saved.ok());
    EXPECT_TRUE(start.saved.error().starts_with("game-profiles.json could not be read: ")) << start.saved.error();
    const Result<ProfileBook> read = read_profile_book();
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().starts_with("game-profiles.json could not be read: ")) << read.error();
  }
  EXPECT_EQ(host.state(), during) << state_difference(during, host.state());
  EXPECT_EQ(read_file(profile_book_path()), valid);
  // With the file readable again the first preset is still active, so the refused end and start
  // left nothing in memory that would hide it.
  EXPECT_EQ(read_profile_book()->active, (ActiveProfile{"steam:570", {"gpu"}}));
  (void)deactivate_profile(host);
}

TEST_F(ProfileBookTest, AnAbsentBookHoldsNothingAndDeactivatingCreatesNoFile) {
  EXPECT_EQ(load_profile_book(), ProfileBook{});
  EXPECT_TRUE(held_profile_groups().empty());
  EXPECT_FALSE(find_game_profile("steam:730"));
  EXPECT_FALSE(deactivate_profile(host).former);
  EXPECT_FALSE(activate_profile(host, "steam:730").active);
  // None of the calls above has anything to record, not even the activation, which finds no
  // preset, so no empty book may appear on disk.
  EXPECT_FALSE(book_exists());
}

TEST_F(ProfileBookTest, HeldGroupsAreTheActivePresetsPresetGroupsInTableOrder) {
  // Six names come down to two groups: the second "gpu" is folded into the first, "Power" fails on
  // letter case, and "timer" and "islc" do not count as preset groups. The result follows the
  // table, so gpu comes before apps although the file lists apps first.
  write_book(R"({"active":{"game":"g","groups":["apps","timer","gpu","gpu","Power","islc"]}})");
  EXPECT_EQ(held_profile_groups(), (std::vector<GroupId>{GroupId::gpu, GroupId::apps}));
  EXPECT_TRUE(active_profile_groups({"g", {"timer", "islc"}}).empty());
}

TEST_F(ProfileBookTest, UpsertReplacesThePresetAndLeavesTheActiveOneAsRecorded) {
  store({"steam:730", "Counter-Strike 2", {"game_mode", "gpu"}});
  ASSERT_TRUE(activate_profile(host, "steam:730").active);
  // Changes the stored preset while the old version of it is running. The active entry must keep
  // game_mode and gpu, because those are what was applied; an end that followed the new list would
  // restore network and leave both of them on.
  store({"steam:730", "CS2", {"network"}});
  EXPECT_EQ(find_game_profile("steam:730"), (GameProfile{"steam:730", "CS2", {"network"}}));
  EXPECT_EQ(load_profile_book().active, (ActiveProfile{"steam:730", {"game_mode", "gpu"}}));
  EXPECT_EQ(deactivate_profile(host).former, (ActiveProfile{"steam:730", {"game_mode", "gpu"}}));
  EXPECT_TRUE(held_snapshots().empty());
}

TEST_F(ProfileBookTest, APresetAppliesOnlyGroupsTheDashboardHasNotAppliedAndRestoresOnlyThose) {
  // Stands for a group the user switched on from the dashboard. It already has a snapshot when the
  // preset starts, so the preset must not claim it.
  ASSERT_TRUE(apply_group(host, "power", {}));
  const MachineState with_power = host.state();
  store({"steam:730", "Counter-Strike 2", {"game_mode", "power"}});

  EXPECT_EQ(activate_profile(host, "steam:730").active, (ActiveProfile{"steam:730", {"game_mode"}}));
  EXPECT_EQ(load_profile_book().active, (ActiveProfile{"steam:730", {"game_mode"}}));
  // Guards against an activation that records game_mode in the book without changing the machine.
  EXPECT_NE(host.state(), with_power);

  EXPECT_EQ(deactivate_profile(host).former, (ActiveProfile{"steam:730", {"game_mode"}}));
  EXPECT_EQ(host.state(), with_power) << state_difference(with_power, host.state());
  // Only game_mode was recorded as the preset's, so power keeps its snapshot and the user can
  // still undo it later.
  EXPECT_EQ(held_snapshots(), std::vector<GroupId>{GroupId::power});
  EXPECT_EQ(load_profile_book().active, std::nullopt);
  EXPECT_TRUE(find_game_profile("steam:730"));
}

TEST_F(ProfileBookTest, SwitchingGamesRestoresTheFormerGroupsBeforeApplyingTheNewOnes) {
  const MachineState before = host.state();
  store({"epic:Sugar", "Rocket League", {"game_mode", "gpu"}});
  store({"steam:570", "Dota 2", {"gpu", "network", "timer"}});

  ASSERT_EQ(activate_profile(host, "epic:Sugar").active, (ActiveProfile{"epic:Sugar", {"game_mode", "gpu"}}));
  // The first preset holds game_mode and gpu, and both are put back before the new groups are
  // chosen. Only then is gpu free to be applied and recorded again; chosen earlier, it would be
  // passed over as already applied. "timer" is no preset group and drops out, which leaves network
  // and gpu in table order.
  EXPECT_EQ(activate_profile(host, "steam:570").active, (ActiveProfile{"steam:570", {"network", "gpu"}}));
  EXPECT_EQ(held_snapshots(), (std::vector<GroupId>{GroupId::network, GroupId::gpu}));

  // gpu was restored with game_mode and captured again, so it records the
  // user's own values and ending B leaves the machine as it was.
  ASSERT_TRUE(deactivate_profile(host).former);
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
  EXPECT_TRUE(held_snapshots().empty());
}

// If the second activation did not restore first, it would find both groups applied, record an
// empty list, and leave the later end with nothing to put back.
TEST_F(ProfileBookTest, ActivatingTheActivePresetAgainRecordsWhatTheSecondActivationApplied) {
  store({"steam:570", "Dota 2", {"gpu", "network"}});
  ASSERT_TRUE(activate_profile(host, "steam:570").active);
  // Its own groups are restored first, so both are applied and recorded again.
  EXPECT_EQ(activate_profile(host, "steam:570").active, (ActiveProfile{"steam:570", {"network", "gpu"}}));
  // A group the dashboard applied meanwhile is left to the dashboard.
  ASSERT_TRUE(deactivate_profile(host).former);
  ASSERT_TRUE(apply_group(host, "gpu", {}));
  EXPECT_EQ(activate_profile(host, "steam:570").active, (ActiveProfile{"steam:570", {"network"}}));
}

TEST_F(ProfileBookTest, ActivatingAGameWithoutAPresetChangesNothing) {
  store({"steam:570", "Dota 2", {"gpu"}});
  ASSERT_TRUE(activate_profile(host, "steam:570").active);
  const std::string file = read_file(profile_book_path());
  const MachineState before = host.state();
  // A preset is running, so a start that went wrong would show. An unknown id and a known id in
  // other letter case both find no preset, and neither may end the running one on the way.
  EXPECT_FALSE(activate_profile(host, "steam:730").active);
  EXPECT_FALSE(activate_profile(host, "STEAM:570").active);
  EXPECT_EQ(read_file(profile_book_path()), file);
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

TEST_F(ProfileBookTest, ActivationFindsThePresetByKeyAndRecordsItsIdField) {
  // The key and the id differ on purpose. Lookup goes by the key, so "steam:1" is found and
  // "steam:2" is not, while the active entry takes the id field, "steam:2".
  write_book(R"({"profiles":{"steam:1":{"id":"steam:2","name":"x","groups":["network"]}},"active":null})");
  EXPECT_EQ(activate_profile(host, "steam:1").active, (ActiveProfile{"steam:2", {"network"}}));
  EXPECT_FALSE(activate_profile(host, "steam:2").active);
}

TEST_F(ProfileBookTest, AnActivePresetWithoutStoredPresetsIsStillHeldAndRestored) {
  const MachineState before = host.state();
  // Creates the snapshot that the handwritten book then claims for its active preset. The end
  // works from the active entry and the snapshots, so it needs no stored preset.
  ASSERT_TRUE(apply_group(host, "network", {}));
  write_book(R"({"active":{"game":"local:valorant","groups":["network"]}})");
  EXPECT_EQ(held_profile_groups(), std::vector<GroupId>{GroupId::network});
  EXPECT_EQ(deactivate_profile(host).former, (ActiveProfile{"local:valorant", {"network"}}));
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
  // Saving writes the complete form, so "profiles" appears although the file it replaced had none.
  EXPECT_EQ(read_file(profile_book_path()), R"({"profiles":{},"active":null})");
}

TEST_F(ProfileBookTest, ResetEndsTheActivePresetOnlyForItsOwnGame) {
  const MachineState before = host.state();
  store({"steam:570", "Dota 2", {"gpu"}});
  store({"steam:730", "Counter-Strike 2", {"network"}});
  ASSERT_TRUE(activate_profile(host, "steam:570").active);

  // Removes the stored preset of a game that is not running; the active entry and its applied
  // group belong to another game and stay.
  ASSERT_TRUE(reset_game_profile(host, "steam:730"));
  EXPECT_EQ(load_profile_book().active, (ActiveProfile{"steam:570", {"gpu"}}));
  EXPECT_FALSE(find_game_profile("steam:730"));

  // Here the preset is the running one, so the reset has to restore gpu as well as remove the
  // stored entry.
  ASSERT_TRUE(reset_game_profile(host, "steam:570"));
  EXPECT_EQ(load_profile_book(), ProfileBook{});
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());

  std::filesystem::remove(profile_book_path());
  // Unlike ending a preset, a reset saves even when there was nothing to remove, so the missing
  // file is created as an empty book.
  ASSERT_TRUE(reset_game_profile(host, "steam:1"));
  EXPECT_EQ(read_file(profile_book_path()), R"({"profiles":{},"active":null})");
}

TEST_F(ProfileBookTest, AFailedSaveReportsTheErrorAndActivationAnswersNothing) {
  store({"steam:570", "Dota 2", {"network"}});
  const std::string file = read_file(profile_book_path());
  // A folder where the file's temporary sibling must be renamed to.
  std::filesystem::remove(profile_book_path());
  // The inner folder keeps the directory from being empty, so a rename cannot simply replace it.
  std::filesystem::create_directories(profile_book_path() / "x");
  EXPECT_FALSE(upsert_game_profile({"steam:730", "Counter-Strike 2", {"gpu"}}));
  EXPECT_FALSE(reset_game_profile(host, "steam:570"));
  EXPECT_FALSE(activate_profile(host, "steam:570").active);
}

TEST_F(ProfileBookTest, AnEndTheBookCouldNotRecordStaysEndedAndTheNextEndSavesIt) {
  const MachineState before = host.state();
  store({"steam:570", "Dota 2", {"gpu", "network"}});
  ASSERT_TRUE(activate_profile(host, "steam:570").active);

  // The wrapper passes changes on to the same SimHost but breaks the book along the way, so the
  // restore succeeds and the save fails. It keeps the former bytes in held, which are written back
  // further down.
  BookBreakingHost breaking(host);
  const PresetEnd end = deactivate_profile(breaking);
  EXPECT_EQ(end.former, (ActiveProfile{"steam:570", {"network", "gpu"}}));
  EXPECT_FALSE(end.saved.ok());
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
  // The machine is already restored, so the end counts even though no file says so. Showing the
  // preset as active would invite a second restore over values the user may have changed since.
  EXPECT_EQ(load_profile_book().active, std::nullopt);

  // While the file still cannot be written, the next end answers that again.
  const PresetEnd again = deactivate_profile(host);
  EXPECT_EQ(again.former, end.former);
  EXPECT_FALSE(again.saved.ok());

  // The file comes back as it was, still naming the preset active: reads show
  // it ended, and the next end records that without restoring anything again.
  std::filesystem::remove_all(profile_book_path());
  write_book(breaking.held);
  EXPECT_EQ(load_profile_book().active, std::nullopt);
  EXPECT_TRUE(held_profile_groups().empty());
  const PresetEnd recorded = deactivate_profile(host);
  EXPECT_EQ(recorded.former, end.former);
  EXPECT_TRUE(recorded.saved.ok());
  // Looks at the bytes and not at load_profile_book, which would show no active preset even if the
  // end had stayed in memory only.
  EXPECT_NE(read_file(profile_book_path()).find("\"active\":null"), std::string::npos);
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
  EXPECT_TRUE(find_game_profile("steam:570"));

  // Recorded, the end leaves nothing to a new process but the file.
  forget_profile_book_memory();
  EXPECT_EQ(load_profile_book().active, std::nullopt);
  EXPECT_FALSE(deactivate_profile(host).former);
}

TEST_F(ProfileBookTest, AStartOrResetTheBookCannotRecordLeavesNoPresetOnTheMachine) {
  struct Row {
    const char* change;
    bool first_active;  // a preset runs, recorded, before the change
    std::function<Status(Host&)> run;
  };
  const Row rows[] = {
      {"a start", false, [](Host& h) { return activate_profile(h, "steam:730").saved; }},
      {"a start over a running preset", true, [](Host& h) { return activate_profile(h, "steam:730").saved; }},
      {"a start after an unrecorded end", true,
       [this](Host& h) {
         // The end fails through a wrapper of its own, so h is still unused when the start runs.
         // Once first.held is written back, the file names steam:570 as active while memory knows
         // it has ended, and the start must not bring that preset back.
         BookBreakingHost first(host);
         EXPECT_FALSE(deactivate_profile(first).saved.ok());
         std::filesystem::remove_all(profile_book_path());
         write_book(first.held);
         return activate_profile(h, "steam:730").saved;
       }},
  };
  for (const Row& row : rows) {
    const MachineState before = host.state();
    store({"steam:570", "Dota 2", {"gpu", "network"}});
    store({"steam:730", "Counter-Strike 2", {"game_mode", "gpu"}});
    if (row.first_active) {
      ASSERT_TRUE(activate_profile(host, "steam:570").active) << row.change;
    }

    BookBreakingHost breaking(host);
    EXPECT_FALSE(row.run(breaking).ok()) << row.change;
    // A start that cannot be recorded has to be undone. Otherwise its groups would stay applied
    // with no entry saying which preset should put them back.
    EXPECT_EQ(host.state(), before) << row.change << state_difference(before, host.state());
    EXPECT_EQ(load_profile_book().active, std::nullopt) << row.change;
    // The snapshots must go too: a leftover one would make the next start pass over that group as
    // already applied.
    EXPECT_TRUE(held_snapshots().empty()) << row.change;

    // Writable again: a stop records the end of whatever the file names.
    std::filesystem::remove_all(profile_book_path());
    // When held is empty the file is left absent, since writing the empty text would create an
    // unreadable book instead.
    if (!breaking.held.empty()) write_book(breaking.held);
    EXPECT_TRUE(deactivate_profile(host).saved.ok()) << row.change;
    // Without its memory the process has only the file to go by, so the next check proves that the
    // end was really written.
    forget_profile_book_memory();
    EXPECT_EQ(load_profile_book().active, std::nullopt) << row.change;
    EXPECT_EQ(host.state(), before) << row.change << state_difference(before, host.state());
    // The next row begins without a book, so no preset or active entry of this row can affect it.
    std::filesystem::remove_all(profile_book_path());
  }
}

// A stop or reset someone waits on records the end before it restores
// anything: a book that cannot be saved keeps the preset running and stored.
TEST_F(ProfileBookTest, AStopOrResetTheBookCannotSaveAnswersItsErrorAndLeavesThePresetRunning) {
  const struct {
    const char* change;
    std::function<Status()> run;
  } rows[] = {
      {"a stop", [this] { return end_profile_recorded(host).saved; }},
      {"a reset", [this] { return reset_game_profile(host, "steam:570"); }},
  };
  const MachineState before = host.state();
  for (const auto& row : rows) {
    store({"steam:570", "Dota 2", {"gpu", "network"}});
    ASSERT_TRUE(activate_profile(host, "steam:570").active) << row.change;
    const MachineState running = host.state();
    const std::string book = read_file(profile_book_path());
    {
      // Only saving is blocked and the book can still be read, so the call knows which preset it
      // should end and fails at the point of recording that.
      const testing::HeldFile held(profile_book_path(), testing::HeldFile::Against::saves);
      const Status answered = row.run();
      ASSERT_FALSE(answered.ok()) << row.change;
      EXPECT_NE(answered.error().find("game-profiles.json"), std::string::npos) << row.change << answered.error();
    }
    EXPECT_EQ(host.state(), running) << row.change << state_difference(running, host.state());
    EXPECT_EQ(read_file(profile_book_path()), book) << row.change;
    EXPECT_EQ(load_profile_book().active, (ActiveProfile{"steam:570", {"network", "gpu"}})) << row.change;
    // Both snapshots have to survive the refusal, since the retry below needs them to restore gpu
    // and network.
    EXPECT_EQ(held_snapshots().size(), 2u) << row.change;

    // Once the book can be saved, the same change ends the preset.
    EXPECT_TRUE(row.run().ok()) << row.change;
    EXPECT_EQ(host.state(), before) << row.change << state_difference(before, host.state());
    EXPECT_EQ(load_profile_book().active, std::nullopt) << row.change;
  }
}

TEST_F(ProfileBookTest, KeptGroupsStayAppliedWhenThePresetEnds) {
  store({"steam:570", "Dota 2", {"gpu", "network"}});
  store({"steam:730", "Counter-Strike 2", {"game_mode"}});
  ASSERT_TRUE(activate_profile(host, "steam:570").active);
  // Replacing the preset keeps gpu; ending the next one keeps network too.
  ASSERT_EQ(activate_profile(host, "steam:730", {GroupId::gpu}).active, (ActiveProfile{"steam:730", {"game_mode"}}));
  // gpu is still applied, but the active entry now lists game_mode alone: a kept group passes out
  // of the preset's hold and has only its snapshot left.
  EXPECT_EQ(held_snapshots(), (std::vector<GroupId>{GroupId::game_mode, GroupId::gpu}));
  // game_mode is restored, while gpu is kept and already applied, so the new entry records network
  // only. That is why the end below reports network alone although it is asked to keep both.
  ASSERT_TRUE(activate_profile(host, "steam:570", {GroupId::gpu}).active);
  EXPECT_EQ(deactivate_profile(host, {GroupId::network, GroupId::gpu}).former,
            (ActiveProfile{"steam:570", {"network"}}));
  EXPECT_EQ(held_snapshots(), (std::vector<GroupId>{GroupId::network, GroupId::gpu}));
}

// Groups the user switched off leave the running preset: the stored preset
// stays, nothing is put back here, and the book is written only when the
// active preset held one of them.
TEST_F(ProfileBookTest, SwitchedOffGroupsLeaveTheActivePresetOnlyAndTheStoredPresetStays) {
  store({"steam:570", "Dota 2", {"gpu", "network", "timer"}});
  ASSERT_TRUE(activate_profile(host, "steam:570").active);
  const MachineState running = host.state();
  // The rows build on each other, starting from network and gpu, as timer was never held. The
  // first takes nothing, the second takes gpu and ignores power, and the third takes network and
  // so empties the preset. The fourth repeats the third: nothing is left to take, so emptied is
  // false, because it reports a change and not a state.
  const struct {
    std::vector<GroupId> ids;
    std::vector<GroupId> held;
    bool emptied;
    Texts left;
  } rows[] = {
      {{GroupId::timer, GroupId::power}, {}, false, {"network", "gpu"}},
      {{GroupId::gpu, GroupId::power}, {GroupId::gpu}, false, {"network"}},
      {{GroupId::network}, {GroupId::network}, true, {}},
      {{GroupId::network}, {}, false, {}},
  };
  for (const auto& row : rows) {
    const std::string before = read_file(profile_book_path());
    const PresetRelease released = release_profile_groups(row.ids);
    EXPECT_TRUE(released.saved.ok());
    EXPECT_EQ(released.held, row.held);
    EXPECT_EQ(released.emptied, row.emptied);
    // A preset emptied of its groups is still the active one, with an empty list, until it is
    // ended.
    ASSERT_TRUE(load_profile_book().active);
    EXPECT_EQ(load_profile_book().active->groups, row.left);
    if (row.held.empty()) {
      EXPECT_EQ(read_file(profile_book_path()), before);
    }
  }
  EXPECT_EQ(load_profile_book().profiles.at("steam:570").groups, (Texts{"gpu", "network", "timer"}));
  EXPECT_EQ(host.state(), running) << state_difference(running, host.state());
  // The preset's end puts back only what it still holds: nothing.
  EXPECT_EQ(deactivate_profile(host).former, (ActiveProfile{"steam:570", {}}));
  EXPECT_EQ(host.state(), running) << state_difference(running, host.state());
}

// A book that cannot be saved, or read, takes nothing out; once the quit gate
// is closed nothing is taken out either, the quit ending the preset whole.
TEST_F(ProfileBookTest, ASwitchOffTheBookCannotRecordOrThatComesAfterTheQuitTakesNothingOut) {
  store({"steam:570", "Dota 2", {"gpu", "network"}});
  ASSERT_TRUE(activate_profile(host, "steam:570").active);
  const std::string book = read_file(profile_book_path());
  // Both ways of failing must give the same answer: an error naming the file, emptied false and
  // unchanged bytes.
  for (const auto against : {testing::HeldFile::Against::saves, testing::HeldFile::Against::reads}) {
    PresetRelease released;
    {
      const testing::HeldFile held(profile_book_path(), against);
      released = release_profile_groups({GroupId::gpu});
    }
    ASSERT_FALSE(released.saved.ok());
    EXPECT_NE(released.saved.error().find("game-profiles.json"), std::string::npos) << released.saved.error();
    EXPECT_FALSE(released.emptied);
    EXPECT_EQ(read_file(profile_book_path()), book);
  }
  // A closed gate is not reported as an error: the release answers ok with nothing held, and the
  // preset keeps both groups for the end that follows.
  close_quit_gate();
  const PresetRelease after_quit = release_profile_groups({GroupId::gpu, GroupId::network});
  // The gate is shared by the whole process, so it is reopened straight away; left closed, it
  // would refuse activations in later cases.
  reopen_quit_gate();
  EXPECT_TRUE(after_quit.saved.ok());
  EXPECT_TRUE(after_quit.held.empty());
  EXPECT_EQ(read_file(profile_book_path()), book);
  EXPECT_TRUE(deactivate_profile(host).former);
}

TEST_F(ProfileBookTest, NoPresetIsActivatedOnceTheQuitGateClosesButTheActiveOneStillEnds) {
  const MachineState before = host.state();
  store({"steam:570", "Dota 2", {"gpu"}});
  store({"steam:730", "Counter-Strike 2", {"network"}});
  ASSERT_TRUE(activate_profile(host, "steam:570").active);
  const std::string file = read_file(profile_book_path());
  const MachineState during = host.state();

  close_quit_gate();
  EXPECT_FALSE(activate_profile(host, "steam:730").active);
  EXPECT_EQ(read_file(profile_book_path()), file);
  EXPECT_EQ(host.state(), during) << state_difference(during, host.state());
  // Ending must work past the closed gate, because quitting still has to put the user's own values
  // back.
  EXPECT_TRUE(deactivate_profile(host).former);
  reopen_quit_gate();
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
  EXPECT_FALSE(load_profile_book().active);
}

TEST_F(ProfileBookTest, ConcurrentChangesAllLand) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    // Each upsert reads the book, adds one preset and saves. If these steps could interleave, two
    // threads might start from the same book and the later save would drop the other's preset, so
    // the count would fall below 16. The answers are ignored because that count is the check.
    threads.emplace_back([i] { (void)upsert_game_profile({"user:" + std::to_string(i), "g", {"gpu"}}); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(load_profile_book().profiles.size(), 16u);
}

}  // namespace
}  // namespace tarvex::engine
