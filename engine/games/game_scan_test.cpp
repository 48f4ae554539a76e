/*
 * Checks when a stored scan is reused and what a new one replaces. The scans read a real folder
 * tree, but the time is passed in as a number, so no test has to wait.
 */
#include "engine/games/game_scan.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/test_support/game_tree.hpp"

namespace tarvex::engine {
namespace {

TEST(GameScanCache, RefreshOnlyWhenStale) {
  struct Case {
    std::string_view what;
    std::optional<std::uint64_t> scanned_at;
    std::uint64_t now;
    bool scans;
  };
  const Case cases[] = {
      {"never scanned", std::nullopt, 0, true},
      {"299 seconds old", 1000, 1299, false},
      {"300 seconds old", 1000, 1300, true},
      {"same second", 1000, 1000, false},
      {"clock set back", 1000, 400, false},
      {"long ago", 1000, 1'000'000, true},
  };
  // The tree holds one manifest, so a scan that ran gives exactly "steam:1", while a reused one
  // still shows the "steam:old" put in below.
  const testing::GameTree tree;
  tree.write("Steam\\steamapps\\appmanifest_1.acf", R"("appid" "1" "name" "One")");
  const GameRoots roots{{tree.path("Steam")}, {}, {}};
  RealGameFs fs;
  for (const Case& c : cases) {
    GameScan scan{c.scanned_at, {DetectedGame{"steam:old", "Old", "", {}, GameSource::steam}}};
    EXPECT_EQ(refresh_games_if_stale(scan, fs, roots, c.now), c.scans) << c.what;
    EXPECT_EQ(scan.scanned_at, c.scans ? std::optional<std::uint64_t>(c.now) : c.scanned_at) << c.what;
    ASSERT_EQ(scan.games.size(), 1u) << c.what;
    EXPECT_EQ(scan.games[0].id, c.scans ? "steam:1" : "steam:old") << c.what;
  }
}

// One second old would count as fresh for a refresh. The empty roots find nothing, so the old game
// must vanish, not be merged.
TEST(GameScanCache, RescanReplacesGamesAndTimeWhateverTheAge) {
  GameScan scan{5000, {DetectedGame{"steam:old", "Old", "", {}, GameSource::steam}}};
  RealGameFs fs;
  rescan_games(scan, fs, GameRoots{}, 5001);
  EXPECT_EQ(scan, (GameScan{5001, {}}));
}

// The upper bound leaves room for a slow run; the fixed floor catches a clock counted from another
// epoch.
TEST(GameScanCache, UnixNowIsTheSystemClock) {
  const std::uint64_t before = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  const std::uint64_t now = unix_now();
  EXPECT_GE(now, before);
  EXPECT_LE(now, before + 5);
  EXPECT_GT(now, 1'600'000'000u);
}

}  // namespace
}  // namespace tarvex::engine
