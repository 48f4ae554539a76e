#include "apps/desktop/src/games/game_boost_session.hpp"

#include <gtest/gtest.h>

#include "engine/sim/sim_host.hpp"

namespace tarvex::app::games {
namespace {

using engine::OutcomeKind;
using engine::PriorityClass;
using engine::ProcessOutcome;

TEST(GameBoostParts, NetworkProfileForGenre) {
  const struct {
    std::optional<std::string_view> genre;
    std::string_view word;
  } rows[] = {
      {"competitive_fps", "aggressive"}, {"battle_royale", "aggressive"}, {"moba", "aggressive"},
      {"racing", "balanced"},            {"MOBA", "balanced"},            {"moba ", "balanced"},
      {"", "balanced"},                  {std::nullopt, "balanced"},
  };
  for (const auto& row : rows) EXPECT_EQ(network_profile_for_genre(row.genre), row.word) << row.genre.value_or("none");
}

TEST(GameBoostParts, ExeNameFromPath) {
  const std::string long_name = std::string(257, 'a') + ".exe";
  const struct {
    std::string path;
    std::optional<std::string> name;
  } rows[] = {
      {"C:\\Games\\Apex\\r5apex.exe", "r5apex.exe"},
      {"D:/Games/Game.EXE/", "Game.EXE"},
      {"C:\\Games\\Mixed/Sub\\\\game.exe\\\\", "game.exe"},
      {"game.exe", "game.exe"},
      {"C:game.exe", std::nullopt},
      {"C:\\Games\\readme.txt", std::nullopt},
      {"C:\\Games\\..", std::nullopt},
      {"C:\\Games\\.", std::nullopt},
      {"\\\\//", std::nullopt},
      {"", std::nullopt},
      {"C:\\" + long_name.substr(1), long_name.substr(1)},
      {"C:\\" + long_name, std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(exe_name_from_path(row.path), row.name) << row.path;
}

TEST(GameBoostParts, KnownGroupNamesAndFirstTunableAdapter) {
  EXPECT_EQ(known_group_names({"power", "Power", "nope", "timer", "power", "adapter"}),
            (std::vector<engine::GroupId>{engine::GroupId::power, engine::GroupId::timer, engine::GroupId::power,
                                          engine::GroupId::adapter}));
  const engine::NetworkAdapter wifi{"0001", "Wi-Fi", {}, engine::k_no_tunable_keywords, false};
  const engine::NetworkAdapter lan{"0007", "LAN", {"*RSS"}, std::nullopt, true};
  const engine::NetworkAdapter second{"0009", "LAN 2", {"*EEE"}, std::nullopt, true};
  EXPECT_EQ(first_tunable_adapter({wifi, lan, second}), lan);
  EXPECT_EQ(first_tunable_adapter({wifi}), std::nullopt);
  EXPECT_EQ(first_tunable_adapter({}), std::nullopt);
}

class GameRuleSession : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SimProcess game;
    game.pid = 4100;
    game.exe = "game.exe";
    game.user = true;
    game.image = "C:\\Games\\game.exe";
    game.created = 7;
    host.add_process(game);
    (void)end_game_tuning(host);
    (void)end_game_tuning(host);
  }
  void TearDown() override { (void)end_game_tuning(host); }

  static GameBoostRule rule(PriorityClass priority = PriorityClass::High) {
    return GameBoostRule{"local:racer", "Game.exe", std::nullopt, "balanced", priority};
  }

  engine::SimHost host = engine::SimHost::desktop();
};

TEST_F(GameRuleSession, TuningKeepsTheOutcomesAndEndingCountsTheRevert) {
  EXPECT_TRUE(tune_game_processes(host).empty()) << "no rule, nothing to apply";
  EXPECT_EQ(last_game_revert_copy(), std::nullopt);

  set_active_game_rule(rule());
  EXPECT_EQ(active_game_rule_copy(), rule());
  const std::vector<ProcessOutcome> tuned{{"Game.exe", OutcomeKind::Tuned, 4100u, std::nullopt}};
  EXPECT_EQ(tune_game_processes(host), tuned);
  EXPECT_EQ(game_process_results_copy(), tuned);
  EXPECT_EQ(host.process(4100)->priority, PriorityClass::High);

  EXPECT_EQ(end_game_tuning(host), 1u);
  EXPECT_EQ(host.process(4100)->priority, PriorityClass::Normal);
  EXPECT_EQ(active_game_rule_copy(), std::nullopt);
  EXPECT_TRUE(game_process_results_copy().empty());
  EXPECT_EQ(last_game_revert_copy(), 1u);

  // A second end finds no rule: the count is gone.
  EXPECT_EQ(end_game_tuning(host), 0u);
  EXPECT_EQ(last_game_revert_copy(), std::nullopt);
}

TEST_F(GameRuleSession, ANewRuleClearsTheOutcomesAndTheRevertCount) {
  set_active_game_rule(rule());
  (void)tune_game_processes(host);
  (void)end_game_tuning(host);
  ASSERT_EQ(last_game_revert_copy(), 1u);
  set_active_game_rule(rule(PriorityClass::AboveNormal));
  EXPECT_EQ(last_game_revert_copy(), std::nullopt);
  EXPECT_TRUE(game_process_results_copy().empty());

  host.set_elevated(false);
  EXPECT_EQ(tune_game_processes(host),
            (std::vector<ProcessOutcome>{{"Game.exe", OutcomeKind::Tuned, 4100u, std::nullopt}}));
  EXPECT_EQ(host.process(4100)->priority, PriorityClass::AboveNormal);
}

TEST_F(GameRuleSession, AGameNotRunningYetWaitsAndIsTunedWhenItStarts) {
  host.remove_process(4100);
  set_active_game_rule(rule());
  EXPECT_EQ(tune_game_processes(host),
            (std::vector<ProcessOutcome>{{"Game.exe", OutcomeKind::Waiting, std::nullopt, std::nullopt}}));
  engine::SimProcess game;
  game.pid = 5200;
  game.exe = "GAME.EXE";
  game.image = "C:\\Games\\GAME.EXE";
  host.add_process(game);
  EXPECT_EQ(tune_game_processes(host),
            (std::vector<ProcessOutcome>{{"Game.exe", OutcomeKind::Tuned, 5200u, std::nullopt}}));
  EXPECT_EQ(end_game_tuning(host), 1u);
}

}  // namespace
}  // namespace tarvex::app::games
