/*
 * Checks the catalogue's shape, the choice of a row and the search for an executable, all without
 * touching the disk. The lookup test feeds in hand-built DetectedGame values. The search tests
 * pass the callback of a ProbeLog, which records each path asked for, so they can compare the
 * order and number of probes as well as the result. Some checks use row positions or probe counts,
 * so inserting a row or a folder to try means updating them.
 */
#include "engine/games/known_games.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/common/utf8.hpp"

namespace tarvex::engine {
namespace {

// The cast matters where char is signed: a byte from 0x80 up would be negative there and pass the
// comparison.
bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

TEST(KnownGames, CatalogueShape) {
  // The size and the two end rows are fixed on purpose to the present table; adding a row means
  // changing them here too.
  ASSERT_EQ(KNOWN_GAMES.size(), 31u);
  EXPECT_EQ(KNOWN_GAMES.front().slug, "counter-strike-2");
  EXPECT_EQ(KNOWN_GAMES.back().slug, "delta-force");
  std::set<std::string_view> slugs;
  std::vector<std::string_view> with_root_paths;
  for (const KnownGame& row : KNOWN_GAMES) {
    // insert reports false in second when the slug is already in the set, which is how a duplicate
    // shows.
    EXPECT_TRUE(slugs.insert(row.slug).second) << row.slug;
    EXPECT_EQ(row.slug.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string_view::npos);
    EXPECT_TRUE(is_ascii(row.title)) << row.slug;
    ASSERT_FALSE(row.match_names.empty()) << row.slug;
    // Stays true from the first name without ".exe" on, so an executable after it fails:
    // {"bg3.exe", "Baldurs Gate 3"} passes, the reverse would not.
    bool folder_seen = false;
    for (const std::string_view name : row.match_names) {
      EXPECT_TRUE(is_ascii(name)) << row.slug;
      const bool exe = ascii_lower(name).ends_with(".exe");
      EXPECT_FALSE(exe && folder_seen) << row.slug << ": executable names come first";
      folder_seen = folder_seen || !exe;
    }
    if (!row.root_exe_paths.empty()) with_root_paths.push_back(row.slug);
  }
  EXPECT_EQ(with_root_paths,
            (std::vector<std::string_view>{"valorant", "league-of-legends", "escape-from-tarkov", "overwatch-2"}));
}

TEST(KnownGames, RowsSpotChecked) {
  // Rows are picked by position, counted from 0, so a row inserted further up shifts these
  // indexes.
  const KnownGame& rainbow = KNOWN_GAMES[4];
  EXPECT_EQ(rainbow.title, "Tom Clancy's Rainbow Six Siege");
  EXPECT_EQ(rainbow.epic_app_name, "aff9cf3d5a2a49bbb5d3f2c42f6d3d6b");
  const KnownGame& ffxiv = KNOWN_GAMES[15];
  EXPECT_EQ(ffxiv.slug, "final-fantasy-xiv");
  EXPECT_EQ(ffxiv.groups, (std::vector<GroupId>{GroupId::game_mode, GroupId::power, GroupId::network,
                                                 GroupId::services, GroupId::storage}));
  const KnownGame& fortnite = KNOWN_GAMES[16];
  EXPECT_EQ(fortnite.steam_app_id, std::nullopt);
  EXPECT_EQ(fortnite.epic_app_name, "Fortnite");
  EXPECT_EQ(fortnite.genre, Genre::battle_royale);
  const KnownGame& overwatch = KNOWN_GAMES[21];
  EXPECT_EQ(overwatch.root_exe_paths, (std::vector<std::string_view>{"Overwatch\\_retail_\\Overwatch.exe"}));
  EXPECT_EQ(overwatch.steam_app_id, "2357570");
  EXPECT_EQ(KNOWN_GAMES[26].match_names, (std::vector<std::string_view>{"FC26.exe", "FC 26"}));
  EXPECT_EQ(KNOWN_GAMES[24].match_names.size(), 4u);
}

// Some cases hold clues that contradict each other, to show which one wins: with the folder "Rust"
// and the file cs2.exe, the folder does. Others miss narrowly, such as a folder name with a
// trailing space.
TEST(KnownGames, KnownGameForById_ThenByNames) {
  struct Case {
    std::string_view what;
    DetectedGame game;
    std::string_view slug;  // empty: not known
  };
  // The game's name is "n", which is no match name; a row can be found only through the id, the
  // folder or the executable.
  const auto steam = [](std::string id, std::string dir, std::optional<std::string> exe = std::nullopt) {
    return DetectedGame{std::move(id), "n", std::move(dir), std::move(exe), GameSource::steam};
  };
  const Case cases[] = {
      {"steam id", steam("steam:730", ""), "counter-strike-2"},
      {"steam id exact bytes", steam("steam:0730", ""), ""},
      {"unknown app id, folder warframe", steam("steam:999", "D:\\Lib\\steamapps\\common\\warframe"), "warframe"},
      {"folder name ignores ASCII case only with equal length", steam("steam:9", "D:\\x\\warframe "), ""},
      {"epic name ignores case", {"epic:sugar", "n", "", {}, GameSource::epic}, "rocket-league"},
      {"epic long name", {"epic:AFF9CF3D5A2A49BBB5D3F2C42F6D3D6B", "n", "", {}, GameSource::epic},
       "rainbow-six-siege"},
      {"epic prefix on a steam game", steam("epic:Sugar", ""), ""},
      {"local slug exact", {"local:valorant", "n", "", {}, GameSource::standalone}, "valorant"},
      {"local slug in another case falls to names",
       {"local:Valorant", "n", "C:\\Riot Games\\League of Legends", {}, GameSource::standalone},
       "league-of-legends"},
      {"exe stem", steam("steam:1", "C:\\x\\unknown", "C:\\x\\unknown\\EFT.exe"), "escape-from-tarkov"},
      {"exe file name", steam("steam:1", "C:\\x\\unknown", "C:\\x\\unknown\\BG3.EXE"), "baldurs-gate-3"},
      {"folder before exe, whatever the rows", steam("steam:1", "C:\\Games\\Rust", "C:\\Games\\Rust\\cs2.exe"),
       "rust"},
      {"apostrophe folder", steam("steam:1", "C:\\Games\\Baldur's Gate 3\\"), "baldurs-gate-3"},
      {"user game never known", {"user:0000000000000000", "cs2", "C:\\cs2", "C:\\cs2\\cs2.exe", GameSource::user},
       ""},
      {"nothing to go by", steam("steam:1", "", std::nullopt), ""},
  };
  for (const Case& c : cases) {
    const KnownGame* row = known_game_for(c.game);
    // A null row becomes an empty view to compare with the empty slug of "not known"; no catalogue
    // row has an empty slug.
    EXPECT_EQ(row ? row->slug : std::string_view{}, c.slug) << c.what;
  }
}

// Records every probe and answers yes for the listed paths.
struct ProbeLog {
  std::vector<std::string> probed;
  // std::less<> lets contains look up a string_view without building a string first.
  std::set<std::string, std::less<>> present;
  PathExists exists() {
    // Captures this, so the ProbeLog must outlive the callback and stay where it is. The path is
    // copied because the view need not stay valid after the call.
    return [this](std::string_view path) {
      probed.emplace_back(path);
      return present.contains(path);
    };
  }
};

// With nothing present the search runs to its end and shows all eleven tries for the row's one
// executable. The tenth goes through the stem "cs2", the eleventh through the install folder's own
// name.
TEST(KnownGames, FindGameExeTriesTheFoldersInOrder) {
  const DetectedGame cs2{"steam:730", "Counter-Strike 2", "D:\\S\\common\\Counter-Strike Global Offensive", {},
                         GameSource::steam};
  ProbeLog log;
  EXPECT_EQ(find_game_exe(cs2, log.exists()), std::nullopt);
  const std::string d = "D:\\S\\common\\Counter-Strike Global Offensive\\";
  EXPECT_EQ(log.probed, (std::vector<std::string>{
                            d + "cs2.exe",
                            d + "bin\\cs2.exe",
                            d + "bin\\x64\\cs2.exe",
                            d + "bin\\win64\\cs2.exe",
                            d + "game\\cs2.exe",
                            d + "game\\bin\\win64\\cs2.exe",
                            d + "Binaries\\Win64\\cs2.exe",
                            d + "Game\\cs2.exe",
                            d + "_retail_\\cs2.exe",
                            d + "cs2\\Binaries\\Win64\\cs2.exe",
                            d + "Counter-Strike Global Offensive\\Binaries\\Win64\\cs2.exe",
                        }));

  ProbeLog found;
  // Both files exist, but game\bin\win64 is the sixth try and Game the eighth, so the search stops
  // after six probes and never asks for the second.
  found.present = {d + "game\\bin\\win64\\cs2.exe", d + "Game\\cs2.exe"};
  EXPECT_EQ(find_game_exe(cs2, found.exists()), d + "game\\bin\\win64\\cs2.exe");
  EXPECT_EQ(found.probed.size(), 6u);
}

// The Marvel Rivals row has one install path and one executable name, which makes 1 + 11 probes.
// The trailing backslash of "E:\\Rivals\\" must not be doubled in the built paths.
TEST(KnownGames, FindGameExeInstallPathsFirstAndEveryExecutableName) {
  const DetectedGame rivals{"steam:2767030", "Marvel Rivals", "E:\\Rivals\\", {}, GameSource::steam};
  ProbeLog log;
  (void)find_game_exe(rivals, log.exists());
  ASSERT_FALSE(log.probed.empty());
  EXPECT_EQ(log.probed.front(), "E:\\Rivals\\MarvelGame\\Marvel\\Binaries\\Win64\\MarvelRivals.exe");
  EXPECT_EQ(log.probed[1], "E:\\Rivals\\MarvelRivals.exe");
  EXPECT_EQ(log.probed.size(), 1u + 11u);

  // Three executable names, eleven tries each; the folder name is never probed.
  const DetectedGame cod{"steam:1938090", "Call of Duty", "C:\\CoD", {}, GameSource::steam};
  ProbeLog cod_log;
  (void)find_game_exe(cod, cod_log.exists());
  EXPECT_EQ(cod_log.probed.size(), 33u);
  // Names are the outer loop and folders the inner one: indexes 0 to 10 belong to cod.exe, 11 to
  // 21 to sp24-cod.exe and 22 to 32 to bootstrapper.exe. Index 31 is thus the tenth try of the
  // third name, the one that goes through its stem.
  EXPECT_EQ(cod_log.probed[11], "C:\\CoD\\sp24-cod.exe");
  EXPECT_EQ(cod_log.probed[31], "C:\\CoD\\bootstrapper\\Binaries\\Win64\\bootstrapper.exe");
  for (const std::string& path : cod_log.probed) EXPECT_EQ(path.find("HQ"), std::string::npos) << path;

  // A drive root as install folder has no last component: the eleventh try is left out.
  const DetectedGame at_root{"steam:730", "cs", "F:\\", {}, GameSource::steam};
  ProbeLog root_log;
  (void)find_game_exe(at_root, root_log.exists());
  EXPECT_EQ(root_log.probed.size(), 10u);
  EXPECT_EQ(root_log.probed.front(), "F:\\cs2.exe");
}

// Covers both ways out before the first probe: "steam:1" in C:\Indie has no row, while "steam:730"
// has one but no install folder.
TEST(KnownGames, FindGameExeNoneWithoutRowOrFolder) {
  ProbeLog log;
  EXPECT_EQ(find_game_exe({"steam:1", "Indie", "C:\\Indie", {}, GameSource::steam}, log.exists()), std::nullopt);
  EXPECT_EQ(find_game_exe({"steam:730", "cs", "", {}, GameSource::steam}, log.exists()), std::nullopt);
  EXPECT_TRUE(log.probed.empty());
}

}  // namespace
}  // namespace tarvex::engine
