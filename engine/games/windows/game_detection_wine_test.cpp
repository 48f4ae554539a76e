/*
 * Runs game detection end to end on real files and a real registry value. The test builds Steam
 * and Epic folders in a temporary tree, points SteamPath and ProgramData at them, then passes what
 * game_roots finds to scan_games. The overrides must be in place before game_roots is called, and
 * their destructors undo them when the test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/games/detect.hpp"
#include "engine/games/game_roots.hpp"
#include "engine/test_support/game_tree.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/windows/under_wine.hpp"
#include "engine/tweaks/host/windows/windows_host.hpp"

namespace tarvex::engine {
namespace {

constexpr std::string_view k_steam_key = "Software\\Valve\\Steam";

// Sets HKCU's SteamPath for one test and puts the previous state back.
class SteamPathValue {
 public:
  // The old value is read in the initializer list, before the body overwrites it.
  SteamPathValue(WindowsHost& host, const std::string& path)
      : host_(host), previous_(host.reg_read(Hive::Hkcu, k_steam_key, "SteamPath")) {
    EXPECT_TRUE(host_.reg_write(Hive::Hkcu, k_steam_key, "SteamPath", RegValue::sz(path)));
  }
  SteamPathValue(const SteamPathValue&) = delete;
  SteamPathValue& operator=(const SteamPathValue&) = delete;
  ~SteamPathValue() {
    if (previous_) {
      host_.reg_write(Hive::Hkcu, k_steam_key, "SteamPath", *previous_);
    } else {
      // No earlier value was read, so the one written here is removed rather than left behind.
      host_.reg_delete_value(Hive::Hkcu, k_steam_key, "SteamPath");
    }
  }

 private:
  WindowsHost& host_;
  std::optional<RegValue> previous_;
};

TEST(GameDetectionWine, SteamFromTheRegistryAndEpicFromProgramDataOnRealFiles) {
  if (!testing::under_wine()) GTEST_SKIP() << "writes the user's Steam registry value";
  const testing::GameTree tree;
  const std::string library = tree.path("کتابخانه بازی");
  // The library path needs its backslashes doubled, since the VDF reader takes a single one as an
  // escape and would lose it.
  tree.write("Steam\\steamapps\\libraryfolders.vdf",
             "\"libraryfolders\" { \"0\" { \"path\" \"" + testing::vdf_escaped(library) + "\" } }");
  tree.write("Steam\\steamapps\\appmanifest_570.acf", R"("AppState" { "appid" "570" "name" "Dota 2" "installdir" "dota 2 beta" })");
  tree.write("Steam\\steamapps\\common\\dota 2 beta\\game\\bin\\win64\\dota2.exe", "MZ");
  // The upper-case file name checks that manifests match whatever their case. With no installdir,
  // the expected folder below ends at "common\\" and has no executable.
  tree.write("کتابخانه بازی\\steamapps\\APPMANIFEST_42.ACF", R"("AppState" { "appid" "42" "name" "بازی آزمایشی" })");
  tree.write("ProgramData\\Epic\\EpicGamesLauncher\\Data\\Manifests\\F.item",
             R"({"AppName":"Fortnite","DisplayName":"Fortnite","InstallLocation":"D:\\Epic\\Fortnite"})");

  // Steam writes its folder with forward slashes.
  std::string steam_path = tree.path("Steam");
  std::replace(steam_path.begin(), steam_path.end(), '\\', '/');
  WindowsHost host;
  // Declared after host, so it is destroyed first and its destructor can still use the host.
  const SteamPathValue value(host, steam_path);
  const testing::ScopedEnv program_data("ProgramData", tree.path("ProgramData"));

  const GameRoots roots = game_roots(host);
  // ASSERT, because front() on an empty vector is undefined.
  ASSERT_FALSE(roots.steam.empty());
  EXPECT_EQ(roots.steam.front(), steam_path);
  EXPECT_EQ(roots.epic, (std::vector<std::string>{tree.path("ProgramData\\Epic\\EpicGamesLauncher\\Data\\Manifests")}));

  RealGameFs fs;
  std::vector<DetectedGame> games = scan_games(fs, roots);
  // Standalone games don't come from the tree built here, so they are left out of the comparison.
  std::erase_if(games, [](const DetectedGame& game) { return game.source == GameSource::standalone; });
  // The comparison includes order: the Epic game stands between the two Steam ones.
  EXPECT_EQ(games, (std::vector<DetectedGame>{
                       {"steam:570", "Dota 2", steam_path + "\\steamapps\\common\\dota 2 beta",
                        steam_path + "\\steamapps\\common\\dota 2 beta\\game\\bin\\win64\\dota2.exe", GameSource::steam},
                       {"epic:Fortnite", "Fortnite", "D:\\Epic\\Fortnite", std::nullopt, GameSource::epic},
                       {"steam:42", "بازی آزمایشی", library + "\\steamapps\\common\\", std::nullopt, GameSource::steam},
                   }));
}

}  // namespace
}  // namespace tarvex::engine
