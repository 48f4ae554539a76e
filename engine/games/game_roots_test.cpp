/*
 * Pins down which folders game_roots returns, in which order and in which spelling. The tests of
 * game_roots first build an Environment, so that variables of the real machine cannot leak into
 * the result, then a fresh SimHost for the registry, and compare whole lists. UniquePaths, which
 * decides what counts as a repeat, is tested alone first.
 */
#include "engine/games/game_roots.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/sim/sim_host.hpp"
#include "engine/test_support/scoped_env.hpp"

namespace tarvex::engine {
namespace {

using testing::ScopedEnv;
using Paths = std::vector<std::string>;

// Sets every variable game_roots reads, unset unless given.
class Environment {
 public:
  // Walks the fixed list of names, not the given values: a variable left out reaches ScopedEnv as
  // nullopt, and a given name outside the list has no effect. A variable that game_roots starts to
  // read must be added to the list, or the machine running the test decides the outcome.
  explicit Environment(std::vector<std::pair<std::string, std::string>> values) {
    for (const char* name :
         {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)", "ProgramData", "SystemDrive", "USERPROFILE"}) {
      std::optional<std::string> value;
      // The last pair of a name wins. An empty text still counts as given and is passed on as "",
      // not as nullopt.
      for (const auto& [given, text] : values) {
        if (given == name) value = text;
      }
      vars_.push_back(std::make_unique<ScopedEnv>(name, value));
    }
  }

 private:
  // Each ScopedEnv stays at one address while the vector grows, and lives as long as the
  // Environment; the tests therefore keep it in a named local.
  std::vector<std::unique_ptr<ScopedEnv>> vars_;
};

// Slash direction, doubled or trailing separators and the case of the drive letter make no
// difference, so "c:/Program Files/" repeats the first path. The case of a folder name does:
// "C:\\program files" is a new entry. The spelling that came first is kept.
TEST(GameRoots, UniquePathsCompareByComponents) {
  UniquePaths paths;
  for (const std::string_view path : {"C:\\Program Files", "", "c:/Program Files/", "C:\\\\Program Files\\\\",
                                      "C:\\program files", "D:\\Program Files"}) {
    paths.add(path);
  }
  EXPECT_EQ(paths.paths(), (Paths{"C:\\Program Files", "C:\\program files", "D:\\Program Files"}));
}

// ProgramFiles and ProgramW6432 name one folder and give one entry. The registry's "E:/Steam"
// comes first with its slash unchanged. SystemDrive "D:" adds D:\Games but no D:\Steam, and the
// Persian profile name must come through byte for byte.
TEST(GameRoots, WholeMachine) {
  const Environment env({{"ProgramFiles", "C:\\Program Files"},
                         {"ProgramW6432", "C:\\Program Files"},
                         {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
                         {"ProgramData", "C:\\ProgramData"},
                         {"SystemDrive", "D:"},
                         {"USERPROFILE", "C:\\Users\\علی"}});
  SimHost host;
  ASSERT_TRUE(host.reg_write(Hive::Hklm, "Software\\Valve\\Steam", "InstallPath", RegValue::sz("E:/Steam")));
  const GameRoots roots = game_roots(host);
  EXPECT_EQ(roots.steam, (Paths{"E:/Steam", "C:\\Program Files\\Steam", "C:\\Program Files (x86)\\Steam",
                                "C:\\Steam"}));
  EXPECT_EQ(roots.epic, (Paths{"C:\\ProgramData\\Epic\\EpicGamesLauncher\\Data\\Manifests"}));
  EXPECT_EQ(roots.folders, (Paths{"C:\\Program Files", "C:\\Program Files (x86)", "C:\\Games", "D:\\Games",
                                  "C:\\Users\\علی\\Games"}));
}

// C:\Steam and C:\Games depend on neither registry nor environment. The Epic list has no such
// fallback and stays empty without ProgramData.
TEST(GameRoots, NothingSetLeavesTheFixedFolders) {
  const Environment env({});
  SimHost host;
  const GameRoots roots = game_roots(host);
  EXPECT_EQ(roots, (GameRoots{{"C:\\Steam"}, {}, {"C:\\Games"}}));
}

// The registry gives at most one folder, ahead of the fixed C:\Steam. A DWORD or an empty text
// passes the search on to the next row, but a network path ends it: in that case the D:\Steam of
// the following row is not listed either.
TEST(GameRoots, SteamRegistryRowsInOrder) {
  const Environment env({});
  struct Write {
    Hive hive;
    std::string_view key, name;
    RegValue value;
  };
  struct Case {
    std::string_view what;
    std::vector<Write> writes;
    Paths steam;
  };
  // The user and machine keys have the same text; only the hive in each Write tells them apart.
  const std::string_view user = "Software\\Valve\\Steam";
  const std::string_view wow = "Software\\WOW6432Node\\Valve\\Steam";
  const std::string_view machine = "Software\\Valve\\Steam";
  const Case cases[] = {
      {"user SteamPath first",
       {{Hive::Hkcu, user, "SteamPath", RegValue::sz("c:/steam")},
        {Hive::Hkcu, user, "InstallPath", RegValue::sz("D:\\Other")}},
       {"c:/steam", "C:\\Steam"}},
      {"the same folder as C:\\Steam is listed once, as the registry writes it",
       {{Hive::Hkcu, user, "SteamPath", RegValue::sz("c:/Steam/")}},
       {"c:/Steam/"}},
      {"DWORD and empty text go on to the next row",
       {{Hive::Hkcu, user, "SteamPath", RegValue::dword(1)},
        {Hive::Hkcu, user, "InstallPath", RegValue::sz("")},
        {Hive::Hklm, wow, "SteamPath", RegValue::sz("D:\\Steam")},
        {Hive::Hklm, machine, "SteamPath", RegValue::sz("E:\\Steam")}},
       {"D:\\Steam", "C:\\Steam"}},
      {"the last row", {{Hive::Hklm, machine, "InstallPath", RegValue::sz("F:\\Steam")}}, {"F:\\Steam", "C:\\Steam"}},
      {"a network folder is never scanned",
       {{Hive::Hkcu, user, "SteamPath", RegValue::sz("\\\\nas\\steam")},
        {Hive::Hkcu, user, "InstallPath", RegValue::sz("D:\\Steam")}},
       {"C:\\Steam"}},
      {"a device path neither", {{Hive::Hkcu, user, "SteamPath", RegValue::sz("\\\\.\\pipe\\steam")}}, {"C:\\Steam"}},
  };
  for (const Case& c : cases) {
    // A new host for each case keeps the values of one case from answering in the next.
    SimHost host;
    for (const Write& w : c.writes) ASSERT_TRUE(host.reg_write(w.hive, w.key, w.name, w.value)) << c.what;
    EXPECT_EQ(game_roots(host).steam, c.steam) << c.what;
  }
}

// C:\Games is listed before the system drive's folder, so "C:" adds nothing new, and "D:\\" gives
// D:\Games without a doubled separator.
TEST(GameRoots, EnvironmentEdgeCases) {
  struct Case {
    std::string_view what;
    std::vector<std::pair<std::string, std::string>> env;
    Paths folders;
  };
  const Case cases[] = {
      {"system drive C: is C:\\Games once", {{"SystemDrive", "C:"}}, {"C:\\Games"}},
      {"system drive with its root", {{"SystemDrive", "D:\\"}}, {"C:\\Games", "D:\\Games"}},
      {"network profile skipped", {{"USERPROFILE", "\\\\server\\home\\ali"}}, {"C:\\Games"}},
      {"empty program files is no folder", {{"ProgramFiles", ""}}, {"C:\\Games"}},
      {"same folder in another spelling once",
       {{"ProgramFiles", "C:\\Program Files"}, {"ProgramW6432", "c:/Program Files/"}},
       {"C:\\Program Files", "C:\\Games"}},
  };
  for (const Case& c : cases) {
    // Built inside the loop, so the variables of one case are gone before the next case sets its
    // own.
    const Environment env(c.env);
    SimHost host;
    EXPECT_EQ(game_roots(host).folders, c.folders) << c.what;
  }
}

}  // namespace
}  // namespace tarvex::engine
