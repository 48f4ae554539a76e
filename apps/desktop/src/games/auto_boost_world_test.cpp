#include "apps/desktop/src/games/auto_boost.hpp"

#include <gtest/gtest.h>

#include "apps/desktop/src/games/game_boost_session.hpp"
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
    host_.set_reg(engine::Hive::Hkcu, "Software\\Valve\\Steam", "SteamPath", engine::RegValue::sz(tree_.root()));
    // The detection cache outlives a test: start from this machine's scan.
    (void)scan_games_cached(host_, true);
    put("user-games.json", engine::user_games_json({engine::UserGame{k_user_id, "بازی من", "C:\\x\\mine.exe",
                                                                      engine::Genre::other}}));
  }

  void activate(std::optional<std::string> game) {
    engine::ProfileBook book;
    if (game) book.active = engine::ActiveProfile{*game, {}};
    put("game-profiles.json", engine::profile_book_json(book));
  }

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
  engine::SimProcess game;
  game.pid = 40400;
  game.exe = "R5APEX.EXE";
  game.user = true;
  game.image = "C:\\Games\\Apex\\r5apex.exe";
  game.created = 133790120000000000ull;
  host_.add_process(game);
  set_auto_boost_game(std::nullopt);

  auto_boost_tick(live_auto_boost_world(host_));
  EXPECT_FALSE(engine::load_profile_book().active);

  put("auto.json", R"({"on":true})");
  auto_boost_tick(live_auto_boost_world(host_));
  ASSERT_TRUE(engine::load_profile_book().active);
  EXPECT_EQ(engine::load_profile_book().active->game, "steam:1172470");
  EXPECT_EQ(auto_boost_game_id(), "steam:1172470");
  EXPECT_EQ(host_.process(40400)->priority, engine::PriorityClass::High);

  host_.remove_process(40400);
  auto_boost_tick(live_auto_boost_world(host_));
  EXPECT_FALSE(engine::load_profile_book().active);
  EXPECT_EQ(auto_boost_game_id(), std::nullopt);
  (void)end_game_tuning(host_);
}

}  // namespace
}  // namespace tarvex::app::games
