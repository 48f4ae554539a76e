/*
 * Runs RealGameFs over files and folders laid out by GameTree, covering folder listing, whole-file
 * reads and existence checks. Paths that cannot be served come back as an empty list, nullopt or
 * false, so a caller needs no separate error handling.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/games/game_fs.hpp"
#include "engine/test_support/game_tree.hpp"

namespace tarvex::engine {
namespace {

using testing::GameTree;

TEST(RealGameFs, ReadDirListsFullPathsOfFilesAndFolders) {
  const GameTree tree;
  tree.write("Lib\\a.acf", "a");
  tree.make_folder("Lib\\common");
  tree.write("Lib\\بازی.acf", "b");
  RealGameFs fs;
  // With or without a trailing backslash the folder must give the same paths, so no doubled
  // separator may slip in.
  for (const std::string& folder : {tree.path("Lib"), tree.path("Lib\\")}) {
    std::vector<std::string> entries = fs.read_dir(folder);
    // Sorted first because the order in which entries are listed is not part of what is checked.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{tree.path("Lib\\a.acf"), tree.path("Lib\\common"),
                                                 tree.path("Lib\\بازی.acf")}))
        << folder;
  }
  // A missing folder, a plain file and an empty path all look the same to the caller as an empty
  // folder.
  EXPECT_TRUE(fs.read_dir(tree.path("Missing")).empty());
  EXPECT_TRUE(fs.read_dir(tree.path("Lib\\a.acf")).empty());
  EXPECT_TRUE(fs.read_dir("").empty());
}

TEST(RealGameFs, ReadToStringTakesOnlyWholeUtf8FilesUnderTheCap) {
  const GameTree tree;
  // The cap itself is still allowed: a file of exactly this size is read whole, and one byte more
  // gives nullopt, not a shortened text.
  const std::string at_cap(k_max_game_file_bytes, 'x');
  tree.write("ok.vdf", "\"name\" \"بازی\"");
  tree.write("empty.vdf", "");
  // The lone byte E9 is no complete UTF-8 sequence, so the whole file is refused, including its
  // readable part.
  tree.write("latin1.vdf", "\"name\" \"caf\xe9\"");
  tree.write("cap.vdf", at_cap);
  tree.write("over.vdf", at_cap + "x");
  tree.make_folder("folder.vdf");
  RealGameFs fs;
  EXPECT_EQ(fs.read_to_string(tree.path("ok.vdf")), "\"name\" \"بازی\"");
  // An empty file is a successful read of no text and must stay distinct from nullopt.
  EXPECT_EQ(fs.read_to_string(tree.path("empty.vdf")), "");
  EXPECT_EQ(fs.read_to_string(tree.path("latin1.vdf")), std::nullopt);
  EXPECT_EQ(fs.read_to_string(tree.path("cap.vdf")), at_cap);
  EXPECT_EQ(fs.read_to_string(tree.path("over.vdf")), std::nullopt);
  EXPECT_EQ(fs.read_to_string(tree.path("folder.vdf")), std::nullopt);
  EXPECT_EQ(fs.read_to_string(tree.path("missing.vdf")), std::nullopt);
}

TEST(RealGameFs, ExistsForFilesAndFolders) {
  const GameTree tree;
  tree.write("Game\\bin\\game.exe", "MZ");
  RealGameFs fs;
  EXPECT_TRUE(fs.exists(tree.path("Game\\bin\\game.exe")));
  // Forward slashes must work as well as backslashes.
  EXPECT_TRUE(fs.exists(tree.path("Game/bin/game.exe")));
  EXPECT_TRUE(fs.exists(tree.path("Game\\bin")));
  EXPECT_TRUE(fs.exists(tree.path("Game\\bin\\")));
  EXPECT_FALSE(fs.exists(tree.path("Game\\bin\\other.exe")));
  EXPECT_FALSE(fs.exists(""));
}

TEST(RealGameFs, NamesIgnoreLetterCaseAsOnWindows) {
  const GameTree tree;
  tree.write("Steam\\SteamApps\\appmanifest_1.acf", "one");
  RealGameFs fs;
  EXPECT_EQ(fs.read_to_string(tree.path("steam\\steamapps\\APPMANIFEST_1.ACF")), "one");
  EXPECT_TRUE(fs.exists(tree.path("STEAM\\steamapps")));
  // The folder part comes back as the caller spelled it, in lower case, and not as it was created;
  // only the entry's name is added to it.
  EXPECT_EQ(fs.read_dir(tree.path("steam\\steamapps")),
            (std::vector<std::string>{tree.path("steam\\steamapps\\appmanifest_1.acf")}));
}

}  // namespace
}  // namespace tarvex::engine
