/*
 * Runs the tooltip text and the live tick against a simulated host, with real state files and a
 * small Steam library on disk. The race tests wrap one callback of the live world, so that a
 * user's action lands at a chosen moment inside a tick. The automatic game id, the user's stops
 * and the detection cache outlive a single test, so the fixtures reset them before use.
 */
#include "apps/desktop/src/games/auto_boost.hpp"

#include <gtest/gtest.h>

#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/games/game_commands.hpp"
#include "apps/desktop/src/test_support/app_fixture.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/games/user_games.hpp"
#include "engine/test_support/game_tree.hpp"

namespace tarvex::app::games {
namespace {

constexpr const char* k_user_id = "user:00000000000000aa";

// A data folder with one user game, one detected Steam game and, when given,
// an active preset.
class TooltipTest : public testing::AppFixture {
 protected:
  TooltipTest() {
    tree_.write("steamapps\\appmanifest_1172470.acf",
                "\"AppState\"\n{\n\t\"appid\"\t\t\"1172470\"\n\t\"name\"\t\t\"Apex\"\n\t\"installdir\"\t\t\"Apex\"\n}\n");
    tree_.write("steamapps\\common\\Apex\\r5apex.exe", "MZ");
    // Points the scan at the temporary tree, where the manifest's appid gives the detected game
    // its id, steam:1172470.
    host_.set_reg(engine::Hive::Hkcu, "Software\\Valve\\Steam", "SteamPath", engine::RegValue::sz(tree_.root()));
    set_user_stops({});
    // The detection cache outlives a test: start from this machine's scan.
    (void)scan_games_cached(host_, true);
    put("user-games.json", engine::user_games_json({engine::UserGame{k_user_id, "بازی من", "C:\\x\\mine.exe",
                                                                      engine::Genre::other}}));
  }

  // Writes the book directly and starts no boost: no group or process changes. Without a game, the
  // book is saved with no active preset.
  void activate(std::optional<std::string> game) {
    engine::ProfileBook book;
    if (game) book.active = engine::ActiveProfile{*game, {}};
    put("game-profiles.json", engine::profile_book_json(book));
  }

  // The detected game's process, running for the user under `exe`.
  void run_apex(std::string exe) {
    engine::SimProcess game;
    game.pid = k_apex_pid;
    game.exe = std::move(exe);
    game.user = true;
    game.image = "C:\\Games\\Apex\\r5apex.exe";
    game.created = 133790120000000000ull;
    host_.add_process(game);
  }

  static constexpr std::uint32_t k_apex_pid = 40400;
  tarvex::testing::GameTree tree_;
};

// The name stands between marks of its own direction (the tray draws isolates
// as boxes), so a Persian name keeps its order in the left-to-right tooltip.
TEST_F(TooltipTest, NamesTheActiveGameByItsUserNameItsDetectedNameOrItsIdBetweenMarks) {
  struct Row {
    std::optional<std::string> active;
    std::optional<std::string> tooltip;
  };
  const Row rows[] = {
      {std::nullopt, std::nullopt},
      {k_user_id, "Tarvex \u2014 \u200Fبازی من\u200F"},
      {"steam:1172470", "Tarvex \u2014 \u200EApex\u200E"},
      {"steam:9", "Tarvex \u2014 \u200Esteam:9\u200E"},
  };
  for (const Row& row : rows) {
    activate(row.active);
    EXPECT_EQ(boost_tooltip_text(host_), row.tooltip) << row.active.value_or("(none)");
  }
}

TEST_F(TooltipTest, TheLiveTickBoostsARunningDetectedGameOnlyWhileArmed) {
  // Upper case against r5apex.exe on disk: the boost expected below depends on matching names
  // without regard to case.
  run_apex("R5APEX.EXE");
  set_auto_boost_game(std::nullopt);

  // No auto.json has been written yet, so the mode is not armed and the running game must be left
  // alone.
  auto_boost_tick(live_auto_boost_world(host_));
  EXPECT_FALSE(engine::load_profile_book().active);

  put("auto.json", R"({"on":true})");
  auto_boost_tick(live_auto_boost_world(host_));
  ASSERT_TRUE(engine::load_profile_book().active);
  EXPECT_EQ(engine::load_profile_book().active->game, "steam:1172470");
  EXPECT_EQ(auto_boost_game_id(), "steam:1172470");
  // A start picks High only on an elevated host and AboveNormal otherwise, so this also relies on
  // the fixture's host being elevated.
  EXPECT_EQ(host_.process(k_apex_pid)->priority, engine::PriorityClass::High);

  // With the process gone, the next tick has to end the boost and clear the automatic game id.
  host_.remove_process(k_apex_pid);
  auto_boost_tick(live_auto_boost_world(host_));
  EXPECT_FALSE(engine::load_profile_book().active);
  EXPECT_EQ(auto_boost_game_id(), std::nullopt);
  (void)end_game_tuning(host_);
}

// The live tick with Apex running and the automatic mode armed.
class LiveTickTest : public TooltipTest {
 protected:
  LiveTickTest() {
    run_apex("r5apex.exe");
    set_auto_boost_game(std::nullopt);
    put("auto.json", R"({"on":true})");
  }
  // Runs while the base fixture's host still exists, so the boost can be put back before the
  // shared session state is cleared for the next test.
  ~LiveTickTest() override {
    (void)end_game_boost(host_);
    set_auto_boost_game(std::nullopt);
    set_user_stops({});
  }

  std::optional<std::string> active_game() const {
    const std::optional<engine::ActiveProfile> active = engine::load_profile_book().active;
    return active ? std::optional<std::string>(active->game) : std::nullopt;
  }
};

// The second tick finds Apex gone and would end its boost, but the user's start has cleared the
// automatic game id by then, and end_automatic_boost ends nothing without one.
TEST_F(LiveTickTest, ABoostTheUserStartsWhileTheTickLooksIsNeverEndedByIt) {
  auto_boost_tick(live_auto_boost_world(host_));
  ASSERT_EQ(active_game(), "steam:1172470");

  // Apex exits; while the tick reads the detection the user boosts a game.
  host_.remove_process(k_apex_pid);
  AutoBoostWorld world = live_auto_boost_world(host_);
  // The capture copies the live callback before the assignment replaces it, so inner reaches the
  // real scan and not this lambda again.
  world.detected_games = [this, inner = world.detected_games] {
    (void)activate_game(host_, k_user_id);
    return inner();
  };
  auto_boost_tick(world);
  EXPECT_EQ(active_game(), k_user_id);
  EXPECT_EQ(auto_boost_game_id(), std::nullopt);
}

TEST_F(LiveTickTest, DisarmingEndsTheBoostWhoseStartWasUnderWay) {
  struct Row {
    const char* name;
    bool before_the_start;
  };
  // In the first row the start checks the mode again under the switch lock and declines. In the
  // second the boost is already recorded and must be taken back. Apex runs throughout, so its exit
  // cannot be what ends the boost.
  const Row rows[] = {{"disarmed before the start decides", true}, {"disarmed as the start returns", false}};
  for (const Row& row : rows) {
    // The previous row left the mode disarmed, so each row arms it again.
    put("auto.json", R"({"on":true})");
    AutoBoostWorld world = live_auto_boost_world(host_);
    world.start_boost = [this, &row, inner = world.start_boost](const std::string& id) {
      if (row.before_the_start) (void)set_auto_boost(host_, false);
      std::optional<std::string> started = inner(id);
      if (!row.before_the_start) (void)set_auto_boost(host_, false);
      return started;
    };
    auto_boost_tick(world);
    EXPECT_EQ(active_game(), std::nullopt) << row.name;
    EXPECT_EQ(auto_boost_game_id(), std::nullopt) << row.name;
    // Normal means the priority was never raised in the first row, and was raised and then
    // restored in the second.
    EXPECT_EQ(host_.process(k_apex_pid)->priority, engine::PriorityClass::Normal) << row.name;
  }
}

}  // namespace
}  // namespace tarvex::app::games
