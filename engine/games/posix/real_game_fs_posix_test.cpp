/*
 * Runs the real folder and file readers over a temporary tree holding entries that a POSIX file
 * system allows: a FIFO and a name that is not UTF-8.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/games/detect.hpp"
#include "engine/test_support/game_tree.hpp"

namespace tarvex::engine {
namespace {

using testing::GameTree;

TEST(RealGameFsPosix, AFifoUnderAManifestNameDoesNotHangTheScan) {
  const GameTree tree;
  tree.write("Steam\\steamapps\\appmanifest_2.acf", R"("appid" "2" "name" "Two")");
  // Opening a FIFO for reading normally waits for a writer, and none comes here.
  ASSERT_EQ(::mkfifo(tree.native("Steam\\steamapps\\appmanifest_1.acf").c_str(), 0600), 0);
  RealGameFs fs;
  EXPECT_EQ(fs.read_to_string(tree.path("Steam\\steamapps\\appmanifest_1.acf")), std::nullopt);
  const std::vector<DetectedGame> games = scan_games(fs, GameRoots{{tree.path("Steam")}, {}, {}});
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].id, "steam:2");
}

TEST(RealGameFsPosix, NamesThatAreNotUnicodeAreLeftOut) {
  const GameTree tree;
  tree.write("Lib\\ok.acf", "");
  // The byte 0xff occurs in no UTF-8 text, so read_dir skips this name.
  testing::write_file(tree.native("Lib") / "bad\xff.acf", "");
  RealGameFs fs;
  EXPECT_EQ(fs.read_dir(tree.path("Lib")), (std::vector<std::string>{tree.path("Lib\\ok.acf")}));
}

}  // namespace
}  // namespace tarvex::engine
