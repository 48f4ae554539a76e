/*
 * Recognises a detected game as a row of a fixed catalogue and looks for that game's executable
 * below its install folder. known_game_for goes from the strongest clue, the id, to names;
 * find_game_exe starts from the row it returns and asks the caller's exists about one built path
 * after another, so nothing here reads the disk itself. The returned row pointers point into
 * KNOWN_GAMES, which never changes after start-up.
 */
#include "engine/games/known_games.hpp"

#include <array>

#include "engine/common/utf8.hpp"
#include "engine/games/game_path.hpp"

namespace tarvex::engine {

namespace {
using G = GroupId;
using enum Genre;
}  // namespace

// The values are positional, so an empty {} holds a place: after the match names come root paths,
// install paths, groups, Steam id, Epic name and genre. valorant fills the root paths, while
// marvel-rivals leaves them empty and fills the install paths. For the two store ids {} means
// none. The table is filled at start-up, so the initialiser of a global elsewhere must not rely on
// it.
const std::vector<KnownGame> KNOWN_GAMES = {
    {"counter-strike-2", "Counter-Strike 2", {"cs2.exe", "Counter-Strike Global Offensive"}, {}, {}, {}, "730",
     {}, competitive_fps},
    {"dota-2", "Dota 2", {"dota2.exe", "dota 2 beta"}, {}, {}, {}, "570", {}, moba},
    {"apex-legends", "Apex Legends", {"r5apex.exe", "r5apex_dx12.exe", "Apex Legends"}, {}, {}, {}, "1172470",
     "Apex", battle_royale},
    {"pubg", "PUBG: BATTLEGROUNDS", {"TslGame.exe", "PUBG"}, {}, {}, {}, "578080", {}, battle_royale},
    {"rainbow-six-siege", "Tom Clancy's Rainbow Six Siege", {"RainbowSix.exe", "Tom Clancy's Rainbow Six Siege"},
     {}, {}, {}, "359550", "aff9cf3d5a2a49bbb5d3f2c42f6d3d6b", competitive_fps},
    {"destiny-2", "Destiny 2", {"destiny2.exe", "Destiny 2"}, {}, {}, {}, "1085660", {}, competitive_fps},
    {"the-finals", "THE FINALS", {"Discovery.exe", "THE FINALS"}, {}, {}, {}, "2073850", {}, competitive_fps},
    {"team-fortress-2", "Team Fortress 2", {"hl2.exe", "Team Fortress 2"}, {}, {}, {}, "440", {}, competitive_fps},
    {"rust", "Rust", {"RustClient.exe", "Rust"}, {}, {}, {G::game_mode, G::power, G::storage}, "252490", {},
     sandbox},
    {"grand-theft-auto-v", "Grand Theft Auto V", {"GTA5.exe", "Grand Theft Auto V"}, {}, {},
     {G::game_mode, G::power, G::storage}, "271590", {}, sandbox},
    {"red-dead-redemption-2", "Red Dead Redemption 2", {"RDR2.exe", "Red Dead Redemption 2"}, {}, {}, {},
     "1174180", {}, sandbox},
    {"cyberpunk-2077", "Cyberpunk 2077", {"Cyberpunk2077.exe", "Cyberpunk 2077"}, {}, {},
     {G::game_mode, G::power, G::gpu}, "1091500", {}, sandbox},
    {"elden-ring", "ELDEN RING", {"eldenring.exe", "ELDEN RING"}, {}, {}, {}, "1245620", {}, sandbox},
    {"baldurs-gate-3", "Baldur's Gate 3", {"bg3.exe", "Baldurs Gate 3", "Baldur's Gate 3"}, {}, {},
     {G::game_mode, G::power, G::storage}, "1086940", {}, strategy},
    {"warframe", "Warframe", {"Warframe.x64.exe", "Warframe"}, {}, {}, {}, "230410", "Warframe", mmorpg},
    {"final-fantasy-xiv", "FINAL FANTASY XIV Online", {"ffxiv_dx11.exe", "FINAL FANTASY XIV Online"}, {}, {},
     {G::game_mode, G::power, G::network, G::services, G::storage}, "39210", {}, mmorpg},
    {"fortnite", "Fortnite", {"FortniteClient-Win64-Shipping.exe", "Fortnite"}, {}, {}, {}, {}, "Fortnite",
     battle_royale},
    {"rocket-league", "Rocket League", {"RocketLeague.exe", "rocketleague"}, {}, {}, {}, "252950", "Sugar", racing},
    {"valorant", "VALORANT", {"VALORANT.exe", "VALORANT"}, {"Riot Games\\VALORANT\\live\\VALORANT.exe"}, {}, {},
     {}, {}, competitive_fps},
    {"league-of-legends", "League of Legends", {"LeagueClient.exe", "League of Legends"},
     {"Riot Games\\League of Legends\\LeagueClient.exe"}, {}, {}, {}, {}, moba},
    {"escape-from-tarkov", "Escape from Tarkov", {"EscapeFromTarkov.exe", "EFT"},
     {"Battlestate Games\\EFT\\EscapeFromTarkov.exe"}, {}, {G::game_mode, G::power, G::network, G::storage}, {}, {},
     competitive_fps},
    {"overwatch-2", "Overwatch 2", {"Overwatch.exe", "Overwatch"}, {"Overwatch\\_retail_\\Overwatch.exe"}, {}, {},
     "2357570", {}, competitive_fps},
    {"marvel-rivals", "Marvel Rivals", {"MarvelRivals.exe", "MarvelRivals"}, {},
     {"MarvelGame\\Marvel\\Binaries\\Win64\\MarvelRivals.exe"}, {}, "2767030", {}, competitive_fps},
    {"ark-survival-ascended", "ARK: Survival Ascended", {"ArkAscended.exe", "ARK Survival Ascended"}, {},
     {"ShooterGame\\Binaries\\Win64\\ArkAscended.exe"}, {G::game_mode, G::power, G::storage}, "2399830", {},
     sandbox},
    {"call-of-duty", "Call of Duty", {"cod.exe", "sp24-cod.exe", "bootstrapper.exe", "Call of Duty HQ"}, {}, {}, {},
     "1938090", {}, competitive_fps},
    {"ea-sports-fc-25", "EA SPORTS FC 25", {"FC25.exe", "EA SPORTS FC 25"}, {}, {}, {}, "2669320", {}, other},
    {"ea-sports-fc-26", "EA SPORTS FC 26", {"FC26.exe", "FC 26"}, {}, {}, {}, "3405690", {}, other},
    {"battlefield-2042", "Battlefield 2042", {"Battlefield2042.exe", "Battlefield 2042"}, {}, {}, {}, "1517290", {},
     competitive_fps},
    {"stick-fight", "Stick Fight: The Game", {"StickFight.exe", "StickFightTheGame"}, {}, {}, {}, "674940", {},
     other},
    {"war-thunder", "War Thunder", {"aces.exe", "War Thunder"}, {}, {}, {G::game_mode, G::power, G::network},
     "236390", {}, other},
    {"delta-force", "Delta Force", {"DeltaForceClient-Win64-Shipping.exe", "Delta Force"}, {}, {}, {}, "2507950",
     {}, battle_royale},
};

namespace {

// The source picks both the prefix and the column to compare, so "epic:Sugar" on a Steam game
// matches nothing. Steam ids and slugs are compared as exact text: "steam:0730" is not app 730.
const KnownGame* row_by_id(const DetectedGame& game) {
  const std::string_view id = game.id;
  // Gives the id without its prefix, as a view into game.id; nullopt for a missing prefix keeps
  // that case apart from an id that ends right after it.
  const auto rest_after = [&](std::string_view prefix) -> std::optional<std::string_view> {
    if (!id.starts_with(prefix)) return std::nullopt;
    return id.substr(prefix.size());
  };
  for (const KnownGame& row : KNOWN_GAMES) {
    switch (game.source) {
      case GameSource::steam:
        // Rows without a Steam id, such as fortnite, must be passed over before the optional is
        // read.
        if (const auto rest = rest_after(k_steam_prefix); rest && row.steam_app_id && *rest == *row.steam_app_id) {
          return &row;
        }
        break;
      case GameSource::epic:
        if (const auto rest = rest_after(k_epic_prefix);
            rest && row.epic_app_name && iequals_ascii(*rest, *row.epic_app_name)) {
          return &row;
        }
        break;
      case GameSource::standalone:
        if (const auto rest = rest_after(k_local_prefix); rest && *rest == row.slug) return &row;
        break;
      case GameSource::user:
        // Leaves the loop as well as the switch, since no row can match a user-added game.
        return nullptr;
    }
  }
  return nullptr;
}

// The install folder's name, then the executable's file name and stem.
std::vector<std::string_view> candidate_names(const DetectedGame& game) {
  // The order is the priority known_game_for gives the names. The entries are views into the
  // strings of game, so the list must not outlive it.
  std::vector<std::string_view> names;
  if (const auto folder = last_component(game.install_dir)) names.push_back(*folder);
  if (game.exe) {
    if (const auto file = last_component(*game.exe)) {
      names.push_back(*file);
      // The stem can equal a match name that is not an executable: "EFT.exe" gives "EFT", which
      // finds escape-from-tarkov.
      names.push_back(file_stem(*file));
    }
  }
  std::erase_if(names, [](std::string_view name) { return !is_valid_utf8(name); });
  return names;
}

// Tells the executables in a row's match names from the folder names, in any ASCII letter case.
bool ends_with_exe(std::string_view name) { return ascii_lower(name).ends_with(".exe"); }

}  // namespace

const KnownGame* known_game_for(const DetectedGame& game) {
  // Needed although row_by_id also refuses user games: the name search below would otherwise
  // recognise one by its folder or executable.
  if (game.source == GameSource::user) return nullptr;
  if (const KnownGame* row = row_by_id(game)) return row;
  // Candidates are the outer loop, so the folder name is tried against the whole catalogue before
  // the executable counts. A folder "Rust" holding cs2.exe gives rust, although counter-strike-2
  // is the earlier row.
  for (const std::string_view candidate : candidate_names(game)) {
    for (const KnownGame& row : KNOWN_GAMES) {
      for (const std::string_view name : row.match_names) {
        if (iequals_ascii(candidate, name)) return &row;
      }
    }
  }
  return nullptr;
}

std::optional<std::string> find_game_exe(const DetectedGame& game, const PathExists& exists) {
  const KnownGame* row = known_game_for(game);
  if (!row || game.install_dir.empty()) return std::nullopt;
  const std::string_view folder = game.install_dir;
  for (const std::string_view relative : row->install_exe_paths) {
    std::string path = join_game_path(folder, relative);
    if (exists(path)) return path;
  }
  // Nothing when the install folder is a drive root such as "F:\"; the last entry of tries is then
  // skipped.
  const std::optional<std::string_view> folder_name = last_component(folder);
  for (const std::string_view name : row->match_names) {
    // Folder names in the list are no files to look for: "dota 2 beta" adds no tries.
    if (!ends_with_exe(name)) continue;
    const std::string_view stem = file_stem(name);
    // The folders between the install folder and the executable, in the
    // order games commonly put it; an empty first entry stands for "none".
    const std::array<std::array<std::string_view, 3>, 11> tries = {{
        {},
        {"bin"},
        {"bin", "x64"},
        {"bin", "win64"},
        {"game"},
        {"game", "bin", "win64"},
        {"Binaries", "Win64"},
        {"Game"},
        {"_retail_"},
        {stem, "Binaries", "Win64"},
        {folder_name.value_or(std::string_view{}), "Binaries", "Win64"},
    }};
    for (std::size_t t = 0; t < tries.size(); ++t) {
      // The entries at index 9 and 10 begin with text taken from the game, not with a fixed
      // folder. The 9 is tied to their place, so a fixed folder added before them must raise it.
      const bool named_by_game = t >= 9;
      // With an empty first component the path would shrink to Binaries\Win64, which the entry at
      // index 6 has already tried.
      if (named_by_game && (tries[t][0].empty() || !is_valid_utf8(tries[t][0]))) continue;
      std::string path(folder);
      for (const std::string_view component : tries[t]) {
        // Shorter entries are padded with empty views up to three. {"bin"} thus gives
        // folder\bin\cs2.exe, and the first entry, all empty, gives folder\cs2.exe.
        if (!component.empty()) path = join_game_path(path, component);
      }
      path = join_game_path(path, name);
      // The first hit ends the search, so with several copies the order of tries decides, and an
      // earlier match name beats a later one in whichever folder it lies.
      if (exists(path)) return path;
    }
  }
  return std::nullopt;
}

}  // namespace tarvex::engine
