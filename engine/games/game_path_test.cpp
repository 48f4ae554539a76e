/*
 * Fixes the path rules with tables of input and expected result, so Windows behaviour is checked
 * the same way on any host. Each table mixes both separators with drive, network, rooted and
 * relative forms. A new rule is best added as a row, since the failure messages print the inputs.
 */
#include "engine/games/game_path.hpp"

#include <gtest/gtest.h>

namespace tarvex::engine {
namespace {

TEST(GamePath, JoinKeepsWindowsRulesWhateverTheHost) {
  struct Case {
    std::string_view left, right, joined;
  };
  // The rows show that existing separators are never rewritten, that an empty right part leaves a
  // trailing separator, and that "d:relative" replaces the left side although it is not rooted.
  // With "\Games" only the left side's drive or share survives, and a relative left side has
  // neither.
  const Case cases[] = {
      {"C:\\Steam", "steamapps", "C:\\Steam\\steamapps"},
      {"C:\\Steam\\", "steamapps", "C:\\Steam\\steamapps"},
      {"c:/program files (x86)/steam/", "steamapps", "c:/program files (x86)/steam/steamapps"},
      {"C:\\Steam", "steamapps/common", "C:\\Steam\\steamapps/common"},
      {"C:\\Steam\\steamapps\\common", "", "C:\\Steam\\steamapps\\common\\"},
      {"C:\\Steam", "D:\\Library", "D:\\Library"},
      {"C:\\Steam", "d:relative", "d:relative"},
      {"C:\\Steam", "\\\\server\\share", "\\\\server\\share"},
      {"C:\\Steam", "//server/share", "//server/share"},
      {"D:\\Steam\\library", "\\Games", "D:\\Games"},
      {"D:", "\\Games", "D:\\Games"},
      {"\\\\server\\share\\a", "/b", "\\\\server\\share/b"},
      {"relative\\a", "\\b", "\\b"},
      {"", "Games", "Games"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_game_path(c.left, c.right), c.joined) << c.left << " + " << c.right;
}

TEST(GamePath, SameComparesComponentByComponent) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  // Apart from the drive letter, case counts, so "Program Files" and "program files" differ. The
  // root form counts too: "C:\Games", "C:Games" and "\Games" are three different paths, and so are
  // "C:\" and "C:".
  const Case cases[] = {
      {"C:\\Program Files", "C:\\Program Files", true},
      {"C:\\Program Files", "c:/Program Files/", true},
      {"C:\\\\Program Files\\\\Steam", "C:\\Program Files\\Steam\\", true},
      {"C:\\Program Files", "C:\\program files", false},
      {"C:\\Program Files", "D:\\Program Files", false},
      {"C:\\Games", "C:Games", false},
      {"C:\\Games", "\\Games", false},
      {"\\\\srv\\share\\Games", "//srv/share/Games", true},
      {"\\\\srv\\share\\Games", "\\srv\\share\\Games", false},
      {"", "", true},
      {"", "C:\\", false},
      {"C:\\", "C:", false},
  };
  for (const Case& c : cases) EXPECT_EQ(same_game_path(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(GamePath, LastComponentParentAndStem) {
  struct Case {
    std::string_view path;
    std::optional<std::string_view> last, parent;
  };
  // A path without a last component must have no parent either; "x.exe" is the one row with a name
  // but no parent. The share "\\srv\share" acts as a root and is not split.
  const Case cases[] = {
      {"C:\\Games\\EFT\\EscapeFromTarkov.exe", "EscapeFromTarkov.exe", "C:\\Games\\EFT"},
      {"C:\\Games\\warframe\\", "warframe", "C:\\Games"},
      {"C:/Games//warframe//", "warframe", "C:/Games"},
      {"C:\\x.exe", "x.exe", "C:\\"},
      {"C:x.exe", "x.exe", "C:"},
      {"\\x.exe", "x.exe", "\\"},
      {"x.exe", "x.exe", std::nullopt},
      {"C:\\", std::nullopt, std::nullopt},
      {"C:", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"\\\\srv\\share", std::nullopt, std::nullopt},
      {"\\\\srv\\share\\Game", "Game", "\\\\srv\\share"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(last_component(c.path), c.last) << c.path;
    EXPECT_EQ(parent_path(c.path), c.parent) << c.path;
  }

  struct StemCase {
    std::string_view name, stem;
  };
  // Only the last dot splits, so "Warframe.x64.exe" keeps ".x64"; a leading dot does not split,
  // and a final dot is dropped.
  const StemCase stems[] = {
      {"cs2.exe", "cs2"}, {"Warframe.x64.exe", "Warframe.x64"}, {"EFT", "EFT"}, {".hidden", ".hidden"}, {"a.", "a"},
  };
  for (const StemCase& c : stems) EXPECT_EQ(file_stem(c.name), c.stem) << c.name;
}

TEST(GamePath, NetworkAndDevicePathsAreRecognised) {
  struct Case {
    std::string_view path;
    bool remote;
  };
  // Mixed separators still count as a network start, but a double separator later in the path does
  // not, as in "Games\\x". The two-character "\?" is too short for a device prefix.
  const Case cases[] = {
      {"\\\\nas\\games", true}, {"//nas/games", true},       {"\\/nas\\games", true}, {"\\\\?\\C:\\Games", true},
      {"\\\\.\\COM1", true},    {"\\??\\C:\\Games", true},   {"C:\\Games", false},    {"\\Games", false},
      {"D:/Games", false},      {"Games\\\\x", false},       {"", false},             {"\\?", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_network_or_device_path(c.path), c.remote) << c.path;
}

}  // namespace
}  // namespace tarvex::engine
