/*
 * Runs the scans of detect.hpp against small file trees written for each test, and compares what
 * they find. Steam and Epic tests build manifests as text, with valid files next to ones that must
 * be skipped, so a wrong acceptance shows up as an extra find. Expected Steam and folder paths are
 * written relative to the tree, and relative_finds brings the results to that form. The later
 * tests run the whole of scan_games, covering duplicates, ordering, roots taken from a simulated
 * machine and missing folders.
 */
#include "engine/games/detect.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/games/game_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/game_tree.hpp"

namespace tarvex::engine {
namespace {

using testing::GameTree;
using testing::vdf_escaped;

// Writes a Steam app manifest. An empty install_dir leaves its line out, while an empty app_id or
// name is still written as an empty value, so both forms can be tested. Values go in unescaped: a
// caller that wants a backslash in the value must pass it doubled.
std::string manifest(std::string_view app_id, std::string_view name, std::string_view install_dir) {
  std::string text = "\"AppState\"\n{\n\t\"appid\"\t\t\"" + std::string(app_id) + "\"\n\t\"Universe\"\t\t\"1\"\n";
  text += "\t\"name\"\t\t\"" + std::string(name) + "\"\n";
  if (!install_dir.empty()) text += "\t\"installdir\"\t\t\"" + std::string(install_dir) + "\"\n";
  return text + "}\n";
}

// Writes one numbered block per path, counting from 0. The paths must already be escaped, as with
// {root}\\LibA in the file for a library LibA below the root.
std::string library_folders(const std::vector<std::string>& paths) {
  std::string text = "\"libraryfolders\"\n{\n";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + paths[i] + "\"\n\t}\n";
  }
  return text + "}\n";
}

// Passes every call to the real file system and keeps every path it was given.
class RecordingFs final : public GameFs {
 public:
  std::vector<std::string> read_dir(std::string_view folder) override {
    touched.emplace_back(folder);
    return real_.read_dir(folder);
  }
  std::optional<std::string> read_to_string(std::string_view file) override {
    touched.emplace_back(file);
    return real_.read_to_string(file);
  }
  bool exists(std::string_view path) override {
    touched.emplace_back(path);
    return real_.exists(path);
  }
  // Filled before each call is passed on, so paths that turn out missing or unreadable are
  // recorded too.
  std::vector<std::string> touched;

 private:
  RealGameFs real_;
};

// What a test expects of one find; paths are relative to the tree.
struct Find {
  std::string id, name, install_dir;
  // Empty when the scan should report no executable.
  std::optional<std::string> exe;
};

// Cuts the tree's root off each path, since the root is known only at run time and the expected
// values are fixed text.
std::vector<Find> relative_finds(const GameTree& tree, const std::vector<DetectedGame>& games) {
  const auto relative = [&](const std::string& path) {
    const std::string& root = tree.root();
    // The separator after the root is required so that a sibling such as "C:\tree2\x" is not taken
    // as inside "C:\tree".
    const bool inside = path.starts_with(root) && path.size() > root.size() && is_path_separator(path[root.size()]);
    // The extra 1 drops the separator. A path outside the tree keeps its full text behind a mark
    // that no expected value has, so the comparison fails and shows it.
    return inside ? path.substr(root.size() + 1) : "<outside> " + path;
  };
  std::vector<Find> finds;
  for (const DetectedGame& game : games) {
    finds.push_back({game.id, game.name, relative(game.install_dir),
                     game.exe ? std::optional<std::string>(relative(*game.exe)) : std::nullopt});
  }
  return finds;
}

// Needed by EXPECT_EQ, which compares whole vectors of finds.
bool operator==(const Find& a, const Find& b) {
  return a.id == b.id && a.name == b.name && a.install_dir == b.install_dir && a.exe == b.exe;
}

// GoogleTest looks this function up by argument type to print a find in a failure message; "-"
// stands for no executable.
void PrintTo(const Find& find, std::ostream* out) {
  *out << "{" << find.id << ", " << find.name << ", " << find.install_dir << ", " << find.exe.value_or("-") << "}";
}

// Each case writes its own files and names the finds that scan_steam must return for them. Cases
// that expect fewer finds than they have manifests show which files are skipped.
TEST(SteamScan, LibrariesAndManifests) {
  // A file's text may name the tree's root as {root}, written as Steam escapes it.
  struct File {
    std::string path, text;
  };
  struct Case {
    std::string what;
    std::vector<File> files;
    std::vector<Find> finds;
  };
  // As long as the size limit itself, so any text joined with it is over the limit. It is only
  // spaces, so the content stays well formed and size is the one reason left to refuse the file.
  const std::string oversized_padding(k_max_game_file_bytes, ' ');
  const Case cases[] = {
      {"libraryfolders.vdf in steamapps wins over the top-level one",
       {{"Steam\\steamapps\\libraryfolders.vdf", library_folders({"{root}\\\\LibA"})},
        {"Steam\\libraryfolders.vdf", library_folders({"{root}\\\\LibB"})},
        {"LibA\\steamapps\\appmanifest_1.acf", manifest("1", "One", "One")},
        {"LibB\\steamapps\\appmanifest_2.acf", manifest("2", "Two", "Two")}},
       {{"steam:1", "One", "LibA\\steamapps\\common\\One", {}}}},
      {"the top-level file when steamapps holds none",
       {{"Steam\\libraryfolders.vdf", library_folders({"{root}\\\\LibB"})},
        {"LibB\\steamapps\\appmanifest_2.acf", manifest("2", "Two", "Two")}},
       {{"steam:2", "Two", "LibB\\steamapps\\common\\Two", {}}}},
      {"the top-level file when the one in steamapps is not UTF-8",
       {{"Steam\\steamapps\\libraryfolders.vdf", "\"path\" \"\xff\""},
        {"Steam\\libraryfolders.vdf", library_folders({"{root}\\\\LibB"})},
        {"LibB\\steamapps\\appmanifest_2.acf", manifest("2", "Two", "Two")}},
       {{"steam:2", "Two", "LibB\\steamapps\\common\\Two", {}}}},
      {"Path and PATH keys, forward slashes kept",
       {{"Steam\\steamapps\\libraryfolders.vdf", "\"Path\" \"{root}\\\\LibA\" \"PATH\" \"{root}/LibB\""},
        {"LibA\\steamapps\\appmanifest_1.acf", manifest("1", "One", "One")},
        {"LibB\\steamapps\\appmanifest_2.acf", manifest("2", "Two", "Two")}},
       {{"steam:1", "One", "LibA\\steamapps\\common\\One", {}}, {"steam:2", "Two", "LibB\\steamapps\\common\\Two", {}}}},
      {"the Steam folder itself is a library once",
       {{"Steam\\steamapps\\libraryfolders.vdf", library_folders({"{root}\\\\Steam\\\\", "{root}/Steam/"})},
        {"Steam\\steamapps\\appmanifest_1.acf", manifest("1", "One", "One")}},
       {{"steam:1", "One", "Steam\\steamapps\\common\\One", {}}}},
      {"empty appid skipped, empty name is the appid, no installdir ends in common\\",
       {{"Steam\\steamapps\\appmanifest_1.acf", manifest("", "Nameless", "X")},
        {"Steam\\steamapps\\appmanifest_2.acf", manifest("20", "", "Twenty")},
        {"Steam\\steamapps\\appmanifest_3.acf", manifest("30", "Thirty", "")}},
       {{"steam:20", "20", "Steam\\steamapps\\common\\Twenty", {}},
        {"steam:30", "Thirty", "Steam\\steamapps\\common\\", {}}}},
      {"the name test is made lower-cased; other names are no manifest",
       {{"Steam\\steamapps\\APPMANIFEST_10.ACF", manifest("10", "Ten", "Ten")},
        {"Steam\\steamapps\\appmanifest_11.acf.bak", manifest("11", "Eleven", "Eleven")},
        {"Steam\\steamapps\\appmanifest_12.vdf", manifest("12", "Twelve", "Twelve")},
        {"Steam\\steamapps\\xappmanifest_13.acf", manifest("13", "Thirteen", "Thirteen")}},
       {{"steam:10", "Ten", "Steam\\steamapps\\common\\Ten", {}}}},
      {"a known game gets its executable",
       {{"Steam\\steamapps\\appmanifest_730.acf", manifest("730", "Counter-Strike 2", "Counter-Strike Global Offensive")},
        {"Steam\\steamapps\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\cs2.exe", "MZ"}},
       {{"steam:730", "Counter-Strike 2", "Steam\\steamapps\\common\\Counter-Strike Global Offensive",
         "Steam\\steamapps\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\cs2.exe"}}},
      {"an oversized manifest is unreadable",
       {{"Steam\\steamapps\\appmanifest_1.acf", manifest("1", "One", "One") + oversized_padding},
        {"Steam\\steamapps\\appmanifest_2.acf", manifest("2", "Two", "Two")}},
       {{"steam:2", "Two", "Steam\\steamapps\\common\\Two", {}}}},
      {"an oversized libraryfolders.vdf is unreadable",
       {{"Steam\\steamapps\\libraryfolders.vdf", library_folders({"{root}\\\\LibA"}) + oversized_padding},
        {"LibA\\steamapps\\appmanifest_1.acf", manifest("1", "One", "One")}},
       {}},
      {"a manifest whose installdir is a share is skipped",
       {{"Steam\\steamapps\\appmanifest_1.acf", manifest("1", "One", "\\\\\\\\nas\\\\One")},
        {"Steam\\steamapps\\appmanifest_2.acf", manifest("2", "Two", "Two")}},
       {{"steam:2", "Two", "Steam\\steamapps\\common\\Two", {}}}},
  };
  for (const Case& c : cases) {
    // A new tree for each case keeps the files of one case out of the next.
    const GameTree tree;
    for (const File& file : c.files) {
      std::string text = file.text;
      // Replaces each {root}, 6 characters long, until none is left. The search starts over from
      // the beginning each time, so the loop ends only because the root's own path does not
      // contain {root}.
      for (std::size_t at; (at = text.find("{root}")) != std::string::npos;) {
        text.replace(at, 6, vdf_escaped(tree.root()));
      }
      tree.write(file.path, text);
    }
    RealGameFs fs;
    std::vector<DetectedGame> games = scan_steam(fs, GameRoots{{tree.path("Steam")}, {}, {}});
    // A folder's entries come in whatever order the file system lists them, so both sides are
    // compared in id order. The ids sort as text, and the expected lists are written that way:
    // "steam:20" before "steam:30".
    std::sort(games.begin(), games.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    EXPECT_EQ(relative_finds(tree, games), c.finds) << c.what;
    for (const DetectedGame& game : games) EXPECT_EQ(game.source, GameSource::steam);
  }
}

// The libraries are read in the order Steam, LibA, LibB, Other, because all libraries of the first
// Steam folder come before the second Steam folder. App 5 is therefore kept from Steam and not
// LibA, and app 6 from LibB and not Other.
TEST(SteamScan, SameAppIdInTwoLibrariesIsListedOnceTheEarlierOne) {
  const GameTree tree;
  tree.write("Steam\\steamapps\\libraryfolders.vdf",
             library_folders({vdf_escaped(tree.path("LibA")), vdf_escaped(tree.path("LibB"))}));
  tree.write("Steam\\steamapps\\appmanifest_5.acf", manifest("5", "Five in Steam", "Five"));
  tree.write("LibA\\steamapps\\appmanifest_5.acf", manifest("5", "Five in A", "Five"));
  tree.write("LibB\\steamapps\\appmanifest_6.acf", manifest("6", "Six in B", "Six"));
  tree.write("Other\\steamapps\\appmanifest_6.acf", manifest("6", "Six in Other", "Six"));
  RealGameFs fs;
  const std::vector<DetectedGame> games = scan_games(fs, GameRoots{{tree.path("Steam"), tree.path("Other")}, {}, {}});
  EXPECT_EQ(relative_finds(tree, games), (std::vector<Find>{{"steam:5", "Five in Steam", "Steam\\steamapps\\common\\Five", {}},
                                                            {"steam:6", "Six in B", "LibB\\steamapps\\common\\Six", {}}}));
}

// Four libraries are written as network or device paths and one as a local folder; only the local
// one may be listed or touched.
TEST(SteamScan, NetworkLibrariesAreNeverProbed) {
  const GameTree tree;
  tree.write("Steam\\steamapps\\libraryfolders.vdf",
             library_folders({"\\\\\\\\nas\\\\games", "//nas/games2", "\\\\\\\\?\\\\C:\\\\Lib", "\\\\??\\\\C:\\\\Lib",
                              vdf_escaped(tree.path("LibA"))}));
  tree.write("LibA\\steamapps\\appmanifest_1.acf", manifest("1", "One", "One"));
  RecordingFs fs;
  // This call goes through the recording file system as well, so its reads are part of the check
  // at the end.
  EXPECT_EQ(steam_library_folders(fs, tree.path("Steam")), (std::vector<std::string>{tree.path("Steam"), tree.path("LibA")}));
  const std::vector<DetectedGame> games = scan_games(fs, GameRoots{{tree.path("Steam")}, {}, {}});
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].id, "steam:1");
  // Checks every recorded path, including probes that found nothing and would leave no trace in
  // the results.
  for (const std::string& path : fs.touched) EXPECT_FALSE(is_network_or_device_path(path)) << path;
}

// A, B and L are kept; each of the other files breaks one rule and must disappear without
// affecting its neighbours.
TEST(EpicScan, Manifests) {
  const GameTree tree;
  const std::string games_dir = vdf_escaped(tree.path("Epic Games"));  // JSON escapes backslashes the same way
  const auto item = [&](std::string_view members) { return "{" + std::string(members) + "}"; };
  const std::string location = "\"InstallLocation\":\"" + games_dir + "\\\\Fortnite\"";
  tree.write("Manifests\\A.item", item("\"AppName\":\"Fortnite\",\"DisplayName\":\"Fortnite\"," + location +
                                       ",\"LaunchExecutable\":\"FortniteGame/Binaries/Win64/FortniteLauncher.exe\""));
  // The upper-case extension still counts, and the empty DisplayName gives way to the AppName
  // "Sugar".
  tree.write("Manifests\\B.ITEM", item("\"AppName\":\"Sugar\",\"DisplayName\":\"\",\"InstallLocation\":\"D:\\\\RL\""));
  // C, D and E lack a usable value in three ways: a number for the location, an empty AppName and
  // no location at all.
  tree.write("Manifests\\C.item", item("\"AppName\":\"Numbered\",\"InstallLocation\":5"));
  tree.write("Manifests\\D.item", item("\"AppName\":\"\",\"InstallLocation\":\"D:\\\\X\""));
  tree.write("Manifests\\E.item", item("\"AppName\":\"NoPlace\""));
  tree.write("Manifests\\F.item.bak", item("\"AppName\":\"Backup\",\"InstallLocation\":\"D:\\\\B\""));
  // The three bytes of the byte order mark are not in the white space that is skipped, so the
  // first byte seen is not an opening brace.
  tree.write("Manifests\\G.item", "\xEF\xBB\xBF" + item("\"AppName\":\"Bom\",\"InstallLocation\":\"D:\\\\B\""));
  // The object itself is complete; the text after it makes the strict parse fail.
  tree.write("Manifests\\H.item", item("\"AppName\":\"Trailing\",\"InstallLocation\":\"D:\\\\B\"") + " x");
  tree.write("Manifests\\I.item", "[\"AppName\",\"InstallLocation\"]");
  tree.write("Manifests\\J.item", item("\"AppName\":\"Share\",\"InstallLocation\":\"\\\\\\\\nas\\\\games\""));
  // The 40 nested arrays go past the depth limit of 32, although both required members are present
  // and valid.
  tree.write("Manifests\\K.item", item("\"AppName\":\"Deep\",\"InstallLocation\":\"D:\\\\Deep\",\"x\":" +
                                       std::string(40, '[') + std::string(40, ']')));
  // Some nesting is allowed, and a LaunchExecutable that is a number leaves the game without an
  // executable instead of dropping it.
  tree.write("Manifests\\L.item", item("\"AppName\":\"Shallow\",\"InstallLocation\":\"D:\\\\S\",\"x\":[[{}]],"
                                       "\"LaunchExecutable\":7"));
  // The padding alone is as long as the size limit, so the file is over it and is never parsed.
  tree.write("Manifests\\M.item", item("\"AppName\":\"Huge\",\"InstallLocation\":\"D:\\\\H\",\"pad\":\"" +
                                       std::string(k_max_game_file_bytes, 'p') + "\""));
  RealGameFs fs;
  std::vector<DetectedGame> games = scan_epic(fs, GameRoots{{}, {tree.path("Manifests")}, {}});
  std::sort(games.begin(), games.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  const std::string fortnite = tree.path("Epic Games") + "\\Fortnite";
  // The launch path keeps its forward slashes: joining adds a backslash but does not rewrite the
  // part it is given.
  EXPECT_EQ(games, (std::vector<DetectedGame>{
                       {"epic:Fortnite", "Fortnite", fortnite,
                        fortnite + "\\FortniteGame/Binaries/Win64/FortniteLauncher.exe", GameSource::epic},
                       {"epic:Shallow", "Shallow", "D:\\S", std::nullopt, GameSource::epic},
                       {"epic:Sugar", "Sugar", "D:\\RL", std::nullopt, GameSource::epic},
                   }));
}

// A folder every local user can write: a manifest that cannot be one is
// refused on its first byte, and one that would build more values than a
// manifest has is refused while it is read.
TEST(EpicScan, HostileManifestsAreRefusedAndLegitOnesKept) {
  const GameTree tree;
  // Builds an array of count zeros, 2 * count + 1 bytes long: zeros(3) is [0,0,0], 7 bytes. The
  // smallest result is [0], even for a count of 0.
  const auto zeros = [](std::size_t count) {
    std::string list = "[0";
    for (std::size_t i = 1; i < count; ++i) list += ",0";
    return list + "]";
  };
  // Gives 2097088 zeros in 4194177 bytes, 127 below the size limit. The 49 bytes that C adds
  // around the list still fit, so these files are read and must be refused for their content.
  const std::size_t flat = k_max_game_file_bytes / 2 - 64;
  tree.write("Manifests\\A.item", zeros(flat));
  // White space before the bracket is skipped, so this array is refused by the same first-byte
  // test as A.
  tree.write("Manifests\\B.item", " \r\n\t" + zeros(8));
  tree.write("Manifests\\C.item", R"({"AppName":"Flat","InstallLocation":"D:\\F","x":)" + zeros(flat) + "}");
  // With the list, the two strings and the object itself, the 4000 zeros make 4004 values, just
  // within the limit of 4096. C differs mainly in the length of its list and is refused.
  tree.write("Manifests\\D.item", R"({"AppName":"Listed","InstallLocation":"D:\\L","x":)" + zeros(4000) + "}");
  // Leading white space does not count against a real object.
  tree.write("Manifests\\E.item", "\n " + std::string(R"({"AppName":"Spaced","InstallLocation":"D:\\S"})"));
  RealGameFs fs;
  std::vector<DetectedGame> games = scan_epic(fs, GameRoots{{}, {tree.path("Manifests")}, {}});
  std::sort(games.begin(), games.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  EXPECT_EQ(games, (std::vector<DetectedGame>{
                       {"epic:Listed", "Listed", "D:\\L", std::nullopt, GameSource::epic},
                       {"epic:Spaced", "Spaced", "D:\\S", std::nullopt, GameSource::epic},
                   }));
}

// VALORANT lies under both roots and is reported once, from PF, the root given first. The result
// is compared unsorted, because scan_game_folders follows the order of the catalogue.
TEST(FolderScan, KnownGamesUnderTheRoots) {
  const GameTree tree;
  tree.write("PF\\Riot Games\\VALORANT\\live\\VALORANT.exe", "MZ");
  tree.write("Games\\Riot Games\\VALORANT\\live\\VALORANT.exe", "MZ");
  tree.write("Games\\Battlestate Games\\EFT\\EscapeFromTarkov.exe", "MZ");
  // The folder without its executable must not count as a find.
  tree.make_folder("PF\\Riot Games\\League of Legends");
  RealGameFs fs;
  const std::vector<DetectedGame> games =
      scan_game_folders(fs, GameRoots{{}, {}, {tree.path("PF"), tree.path("Games\\")}});
  EXPECT_EQ(relative_finds(tree, games),
            (std::vector<Find>{
                {"local:valorant", "VALORANT", "PF\\Riot Games\\VALORANT\\live", "PF\\Riot Games\\VALORANT\\live\\VALORANT.exe"},
                {"local:escape-from-tarkov", "Escape from Tarkov", "Games\\Battlestate Games\\EFT",
                 "Games\\Battlestate Games\\EFT\\EscapeFromTarkov.exe"},
            }));
  for (const DetectedGame& game : games) EXPECT_EQ(game.source, GameSource::standalone);
}

// The two copies have different ids, "steam:2357570" and "local:overwatch-2", so removing
// duplicates by id keeps both.
TEST(GameScan, OverwatchThroughSteamAndAFolderIsListedTwiceInGameOrder) {
  const GameTree tree;
  tree.write("Steam\\steamapps\\appmanifest_2357570.acf", manifest("2357570", "Overwatch 2", "Overwatch"));
  tree.write("Steam\\steamapps\\common\\Overwatch\\_retail_\\Overwatch.exe", "MZ");
  // The lower-case name checks that order does not depend on case: compared by bytes, "apex tools"
  // would come after "Overwatch 2" and "Zeta".
  tree.write("Steam\\steamapps\\appmanifest_1.acf", manifest("1", "apex tools", "ApexTools"));
  tree.write("Games\\Overwatch\\_retail_\\Overwatch.exe", "MZ");
  tree.write("Manifests\\a.item", R"({"AppName":"Zeta","DisplayName":"Zeta","InstallLocation":"D:\\Zeta"})");
  RealGameFs fs;
  const std::vector<DetectedGame> games =
      scan_games(fs, GameRoots{{tree.path("Steam")}, {tree.path("Manifests")}, {tree.path("Games")}});
  std::vector<std::string> ids;
  for (const DetectedGame& game : games) ids.push_back(game.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"steam:1", "local:overwatch-2", "steam:2357570", "epic:Zeta"}));
  // Each entry must keep the executable of its own copy, so a launch from one does not start the
  // other.
  EXPECT_EQ(games[1].exe, tree.path("Games\\Overwatch\\_retail_\\Overwatch.exe"));
  EXPECT_EQ(games[2].exe, tree.path("Steam\\steamapps\\common\\Overwatch\\_retail_\\Overwatch.exe"));
}

// Only the registry is simulated: game_roots reads the Steam folder from it, while the manifests
// and the executable are real files in the tree.
TEST(GameScan, SimulatedMachineFromItsDescription) {
  const GameTree tree;
  tree.write("Steam\\steamapps\\appmanifest_230410.acf", manifest("230410", "Warframe", "Warframe"));
  tree.write("Steam\\steamapps\\common\\Warframe\\Warframe.x64.exe", "MZ");
  const std::string machine = R"({"registry": {"HKCU": {"Software\\Valve\\Steam": {"SteamPath": ")" +
                              vdf_escaped(tree.path("Steam")) + R"("}}}})";
  std::optional<SimHost> host = SimHost::from_json(machine);
  ASSERT_TRUE(host);
  RealGameFs fs;
  const std::vector<DetectedGame> games = scan_games(fs, game_roots(*host));
  EXPECT_EQ(relative_finds(tree, games),
            (std::vector<Find>{{"steam:230410", "Warframe", "Steam\\steamapps\\common\\Warframe",
                                "Steam\\steamapps\\common\\Warframe\\Warframe.x64.exe"}}));
}

// Covers a steamapps that is a file, roots that do not exist and no roots at all; each gives an
// empty list instead of an error.
TEST(GameScan, NothingToReadIsAnEmptyList) {
  const GameTree tree;
  tree.write("Steam\\steamapps", "a file where a folder should be");
  RealGameFs fs;
  EXPECT_TRUE(scan_games(fs, GameRoots{{tree.path("Steam"), tree.path("Missing")}, {tree.path("None")},
                                       {tree.path("Nowhere")}})
                  .empty());
  EXPECT_TRUE(scan_games(fs, GameRoots{}).empty());
}

}  // namespace
}  // namespace tarvex::engine
