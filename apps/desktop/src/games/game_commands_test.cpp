#include "apps/desktop/src/games/game_commands.hpp"

#include <gtest/gtest.h>

#include "apps/desktop/src/games/auto_boost.hpp"
#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/games/process_status.hpp"
#include "apps/desktop/src/commands/group_switching.hpp"
#include "apps/desktop/src/games/game_command_texts.hpp"
#include "apps/desktop/src/test_support/app_fixture.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/games/user_games.hpp"
#include "engine/test_support/book_breaking_host.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/set_aside_record.hpp"

namespace tarvex::app::games {
namespace {

using engine::PriorityClass;

constexpr std::uint32_t k_game_pid = 30100;

// The desktop machine with two user games on disk, the first one running.
class GameCommandsTest : public testing::AppFixture {
 protected:
  GameCommandsTest() {
    std::filesystem::create_directories(dir_.path() / "games");
    tarvex::testing::write_file(exe("Racer.exe"), "MZ");
    tarvex::testing::write_file(exe("Builder.exe"), "MZ");
    engine::SimProcess process;
    process.pid = k_game_pid;
    process.exe = "Racer.exe";
    process.user = true;
    process.image = path_to_utf8(exe("Racer.exe"));
    process.created = 133790120000000000ull;
    host_.add_process(process);
    set_auto_boost_game(std::nullopt);
    // The detection cache outlives a test: start from this machine's scan.
    (void)scan_games_cached(host_, true);
  }
  ~GameCommandsTest() override {
    (void)end_game_tuning(host_);
    set_auto_boost_game(std::nullopt);
  }

  std::filesystem::path exe(const char* name) const { return dir_.path() / "games" / name; }

  // Adds the game and answers its id.
  std::string add(const char* name, const char* genre = "racing") {
    const Result<engine::GamesStatus> status = add_game(host_, path_to_utf8(exe(name)), std::nullopt, genre);
    EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error());
    return engine::user_game_id(path_to_utf8(exe(name)));
  }

  std::optional<std::string> active_game() const {
    const std::optional<engine::ActiveProfile> active = engine::load_profile_book().active;
    return active ? std::optional<std::string>(active->game) : std::nullopt;
  }

  PriorityClass priority() const { return host_.process(k_game_pid)->priority; }
};

TEST_F(GameCommandsTest, AddRefusesAnUnknownGenreAsSentAndTheUsersRefusalsInPersianStoringNothing) {
  struct Row {
    std::string exe, genre, error;
  };
  const Row rows[] = {
      {path_to_utf8(exe("Racer.exe")), "Racing", "unknown genre: Racing"},
      {path_to_utf8(exe("Racer.exe")), "", "unknown genre: "},
      {path_to_utf8(exe("missing.exe")), "racing", std::string(engine::add_game_error_text(engine::UserGameError::NotFound))},
      {path_to_utf8(dir_.path() / "games"), "other", std::string(engine::add_game_error_text(engine::UserGameError::NotExe))},
  };
  for (const Row& row : rows) {
    const Result<engine::GamesStatus> status = add_game(host_, row.exe, std::nullopt, row.genre);
    ASSERT_FALSE(status.ok()) << row.genre;
    EXPECT_EQ(status.error(), row.error);
  }
  EXPECT_FALSE(exists("user-games.json"));
}

// The list file stays as it was and the answer says why, in the file's own
// words, inside the Persian sentence.
TEST_F(GameCommandsTest, AddAnswersTheErrorOfAListFileThatCannotBeReadOrSetAside) {
  using tarvex::testing::HeldFile;
  const struct {
    const char* bytes;
    HeldFile::Against against;
    const char* error;
  } rows[] = {
      {R"([{"id":"user:1","name":"a","exe":"C:\\a.exe","genre":"racing"}])", HeldFile::Against::reads,
       "user-games.json could not be read: "},
      {"[", HeldFile::Against::moves, "user-games.json could not be set aside: "},
  };
  for (const auto& row : rows) {
    put("user-games.json", row.bytes);
    Result<engine::GamesStatus> status = Error{};
    {
      const HeldFile held(file("user-games.json"), row.against);
      status = add_game(host_, path_to_utf8(exe("Racer.exe")), std::nullopt, "racing");
    }
    ASSERT_FALSE(status.ok()) << row.error;
    const std::string start = std::string(game_command_texts::game_list_untouched) + "\u2068" + row.error;
    EXPECT_TRUE(status.error().starts_with(start)) << status.error();
    EXPECT_TRUE(status.error().ends_with("\u2069")) << status.error();
    EXPECT_EQ(contents("user-games.json"), row.bytes);
    EXPECT_EQ(tarvex::testing::set_aside_copies(file("user-games.json")), std::vector<std::string>{});
  }
}

TEST_F(GameCommandsTest, AddWithoutANameListsTheGameUnderItsFileStem) {
  const Result<engine::GamesStatus> status = add_game(host_, path_to_utf8(exe("Racer.exe")), std::nullopt, "racing");
  ASSERT_TRUE(status.ok()) << status.error();
  ASSERT_EQ(status->games.size(), 1u);
  EXPECT_EQ(status->games[0].name, "Racer");
  EXPECT_EQ(status->games[0].genre, engine::Genre::racing);
}

TEST_F(GameCommandsTest, ActivatingByHandBoostsTheProcessAndClearsTheAutomaticGame) {
  const std::string racer = add("Racer.exe");
  set_auto_boost_game("steam:1");
  const engine::GamesStatus status = activate_game(host_, racer);
  ASSERT_TRUE(status.active);
  EXPECT_EQ(status.active->game, racer);
  EXPECT_EQ(auto_boost_game_id(), std::nullopt);
  EXPECT_EQ(priority(), PriorityClass::High);

  // An id not in the library changes nothing and is no error.
  set_auto_boost_game("steam:1");
  const engine::GamesStatus unknown = activate_game(host_, "steam:404");
  EXPECT_EQ(unknown.active->game, racer);
  EXPECT_EQ(auto_boost_game_id(), "steam:1");
}

TEST_F(GameCommandsTest, ProcessStatusAfterAStopCountsTheProcessesPutBack) {
  const std::string racer = add("Racer.exe");
  const std::string builder = add("Builder.exe", "sandbox");
  // No boost: nothing but what an earlier stop put back.
  ProcessStatus none = refresh_process_status(host_);
  none.restored.reset();
  none.already_reverted = false;
  EXPECT_EQ(none, ProcessStatus{});

  (void)activate_game(host_, racer);
  const ProcessStatus tuned = refresh_process_status(host_);
  EXPECT_EQ(tuned.state, engine::OutcomeKind::Tuned);
  EXPECT_EQ(tuned.pid, k_game_pid);
  (void)stop_game_boost(host_);
  const ProcessStatus stopped = refresh_process_status(host_);
  EXPECT_EQ(stopped.game, std::nullopt);
  EXPECT_EQ(stopped.restored, 1u);
  EXPECT_FALSE(stopped.already_reverted);
  EXPECT_EQ(priority(), PriorityClass::Normal);

  // A game that is not running waits, and its stop puts nothing back.
  (void)activate_game(host_, builder);
  const ProcessStatus waiting = refresh_process_status(host_);
  EXPECT_EQ(waiting.state, engine::OutcomeKind::Waiting);
  EXPECT_EQ(waiting.pid, std::nullopt);
  (void)stop_game_boost(host_);
  const ProcessStatus nothing_back = refresh_process_status(host_);
  EXPECT_EQ(nothing_back.restored, 0u);
  EXPECT_TRUE(nothing_back.already_reverted);
}

TEST_F(GameCommandsTest, SwitchingAutoOffEndsOnlyTheBoostTheTickStarted) {
  const std::string racer = add("Racer.exe");
  struct Row {
    const char* name;
    bool by_tick;
    std::optional<std::string> active_after;
  };
  const Row rows[] = {{"started by the tick", true, std::nullopt}, {"started by hand", false, racer}};
  for (const Row& row : rows) {
    EXPECT_TRUE(set_auto_boost(host_, true)) << row.name;
    (void)activate_game(host_, racer);
    if (row.by_tick) set_auto_boost_game(racer);
    EXPECT_FALSE(set_auto_boost(host_, false)) << row.name;
    EXPECT_EQ(contents("auto.json"), R"({"on":false})");
    EXPECT_EQ(active_game(), row.active_after) << row.name;
    EXPECT_EQ(auto_boost_game_id(), std::nullopt) << row.name;
    (void)stop_game_boost(host_);
  }
}

TEST_F(GameCommandsTest, RemovingTheActiveGameEndsItsBoostButKeepsTheAutomaticGame) {
  const std::string racer = add("Racer.exe");
  (void)activate_game(host_, racer);
  set_auto_boost_game(racer);
  const engine::GamesStatus status = remove_game(host_, racer);
  EXPECT_FALSE(status.active);
  EXPECT_TRUE(status.games.empty());
  EXPECT_EQ(priority(), PriorityClass::Normal);
  EXPECT_EQ(engine::find_game_profile(racer), std::nullopt);
  EXPECT_EQ(auto_boost_game_id(), racer);
}

TEST_F(GameCommandsTest, SetProfileKeepsThePresetGroupsAmongTheTextsInTableOrder) {
  const std::string racer = add("Racer.exe");
  (void)set_game_profile(host_, racer, {"timer", "power", "unknown", "game_mode"});
  const std::optional<engine::GameProfile> stored = engine::find_game_profile(racer);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->name, "Racer");
  EXPECT_EQ(stored->groups, (std::vector<std::string>{"game_mode", "power"}));
  EXPECT_FALSE(engine::load_profile_book().active);
}

TEST_F(GameCommandsTest, AStopTheBookCannotRecordAnswersTheErrorAndThePresetIsNeverAppliedAgain) {
  const std::string racer = add("Racer.exe");
  const engine::MachineState before = host_.state();
  ASSERT_EQ(activate_game(host_, racer).active->game, racer);

  tarvex::testing::BookBreakingHost breaking(host_);
  const Result<engine::GamesStatus> stopped = stop_game_boost(breaking);
  ASSERT_FALSE(stopped.ok());
  EXPECT_TRUE(stopped.error().starts_with(game_command_texts::boost_end_not_saved)) << stopped.error();
  EXPECT_EQ(testing::changes_left(before, host_.state()), "");

  // The file is back as it was and still names the preset active.
  std::filesystem::remove_all(engine::profile_book_path());
  put("game-profiles.json", breaking.held);
  reconcile_groups(context_);
  EXPECT_EQ(testing::changes_left(before, host_.state()), "");
  EXPECT_FALSE(build_games_status(host_, false).active);
  EXPECT_TRUE(stop_game_boost(host_).ok());
}

}  // namespace
}  // namespace tarvex::app::games
