/*
 * Checks the library from seed presets through merged rows to the final JSON text. The tests build
 * small profile books and game lists by hand and compare whole rows, so a change to any field of
 * Game shows up here. The expected titles, genres and groups come from the real catalogue and
 * genre tables, which means that an edit to those tables can also fail these tests.
 */
#include "engine/games/game_library.hpp"

#include <gtest/gtest.h>

namespace tarvex::engine {
namespace {

using Texts = std::vector<std::string>;

// Builds the id with the same "steam:" prefix that detection uses and leaves exe empty; a test
// that needs an executable sets it afterwards.
DetectedGame steam(std::string app_id, std::string name, std::string dir = "D:\\Steam\\steamapps\\common\\x") {
  return DetectedGame{"steam:" + app_id, std::move(name), std::move(dir), std::nullopt, GameSource::steam};
}

// The reference points into `status`, which must outlive it. A missing row throws, so the test
// fails there instead of reading a wrong row.
const Game& row_of(const GamesStatus& status, std::string_view id) {
  for (const Game& game : status.games) {
    if (game.id == id) return game;
  }
  throw std::runtime_error("no row " + std::string(id));
}

// Covers each way to a seed: the catalogue's own groups, the genre's groups, a match by folder
// name, and the fallback to `other`. The expected name is the catalogue title where there is one,
// so "dota" becomes "Dota 2", while the id stays as detected.
TEST(GameLibrary, DefaultPresetsComeFromTheCatalogueTheGenreOrOther) {
  struct Row {
    DetectedGame game;
    GameProfile expected;
  };
  const Row rows[] = {
      // The catalogue's own groups, brought into table order.
      {steam("39210", "FFXIV"),
       {"steam:39210", "FINAL FANTASY XIV Online", {"game_mode", "power", "network", "storage", "services"}}},
      // No catalogue groups: the genre's (moba).
      {steam("570", "dota"), {"steam:570", "Dota 2", {"game_mode", "power", "network"}}},
      // Known by its folder name, the id kept.
      {steam("999", "wf", "D:\\Games\\warframe"), {"steam:999", "Warframe", {"game_mode", "power", "network", "services"}}},
      {steam("1", "Unknown Game"), {"steam:1", "Unknown Game", {"game_mode", "power"}}},
  };
  // The id is printed on failure because all the cases share this one line.
  for (const Row& row : rows) EXPECT_EQ(default_game_profile(row.game), row.expected) << row.game.id;
}

// A stored preset must change `groups` and `allowed_groups` but leave the catalogue's title and
// seed groups alone.
TEST(GameLibrary, DetectedRowsShowTheCatalogueAndTheStoredPreset) {
  ProfileBook book;
  // Out of order, with a repeat and an unknown text, to show that `groups` keeps all five entries
  // as stored while `allowed_groups` comes out as game_mode and power, once each and in table
  // order.
  book.profiles["steam:730"] = {"steam:730", "CS2", {"timer", "power", "power", "nope", "game_mode"}};
  // The active groups differ from the stored ones on purpose: the row is still marked active,
  // since the id alone decides.
  book.active = ActiveProfile{"steam:730", {"power"}};
  DetectedGame cs = steam("730", "Counter-Strike 2 manifest", "C:\\S\\cs");
  cs.exe = "C:\\S\\cs\\cs2.exe";
  const GamesStatus status = build_game_library(1700000000, {cs, steam("1", "Mine")}, {}, book, true);

  EXPECT_EQ(status.games[0], (Game{"steam:730",
                                   "Counter-Strike 2",
                                   GameSource::steam,
                                   "C:\\S\\cs",
                                   "C:\\S\\cs\\cs2.exe",
                                   Genre::competitive_fps,
                                   true,
                                   {"game_mode", "power", "network", "gpu"},
                                   {"timer", "power", "power", "nope", "game_mode"},
                                   {"game_mode", "power"},
                                   true}));
  // With neither a catalogue entry nor a stored preset, the detected name is kept and all three
  // group lists are the same.
  EXPECT_EQ(status.games[1], (Game{"steam:1", "Mine", GameSource::steam, "D:\\Steam\\steamapps\\common\\x",
                                   std::nullopt, std::nullopt, false, {"game_mode", "power"}, {"game_mode", "power"},
                                   {"game_mode", "power"}, false}));
  EXPECT_EQ(status.active, book.active);
  EXPECT_EQ(status.scanned_at, 1700000000);
  EXPECT_TRUE(status.elevated);
}

TEST(GameLibrary, UserRowsFollowDetectedOnesAndRepeatedIdsAreLeftOut) {
  // A detected game with a "user:" id shows that repeats are found by id alone, whatever the
  // source says.
  const std::vector<DetectedGame> detected = {
      DetectedGame{"user:00000000000000aa", "Odd detected row", "", std::nullopt, GameSource::standalone}};
  // Four user games give two rows: the first repeats the detected id, and the third repeats the
  // second.
  const std::vector<UserGame> users = {
      {"user:00000000000000aa", "Taken", "C:\\Games\\taken.exe", Genre::moba},
      {"user:00000000000000bb", "Racer", "C:\\Games\\Racer\\r.exe", Genre::racing},
      {"user:00000000000000bb", "Second copy", "C:\\r.exe", Genre::other},
      {"user:00000000000000cc", "Bare", "bare.exe", Genre::mmorpg},
  };
  ProfileBook book;
  // None of these texts is an allowed preset group, so the row keeps all three in `groups` and has
  // an empty `allowed_groups`.
  book.profiles["user:00000000000000cc"] = {"user:00000000000000cc", "Bare", {"timer", "islc", "x"}};
  // This preset belongs to a game that has no row; the record must still carry it although no row
  // is active.
  book.active = ActiveProfile{"steam:gone", {"gpu"}};
  const GamesStatus status = build_game_library(std::nullopt, detected, users, book, false);

  ASSERT_EQ(status.games.size(), 3u);
  EXPECT_EQ(status.games[0].name, "Odd detected row");
  const Game& racer = status.games[1];
  EXPECT_EQ(racer, (Game{"user:00000000000000bb", "Racer", GameSource::user, "C:\\Games\\Racer",
                         "C:\\Games\\Racer\\r.exe", Genre::racing, false, {"game_mode", "power", "gpu"},
                         {"game_mode", "power", "gpu"}, {"game_mode", "power", "gpu"}, false}));
  const Game& bare = row_of(status, "user:00000000000000cc");
  EXPECT_EQ(bare.install_dir, "");
  EXPECT_EQ(bare.groups, (Texts{"timer", "islc", "x"}));
  EXPECT_TRUE(bare.allowed_groups.empty());
  for (const Game& game : status.games) EXPECT_FALSE(game.active);
  EXPECT_EQ(status.active, book.active);
  EXPECT_EQ(status.scanned_at, std::nullopt);
}

// The text is compared as a whole, so member order, null handling and compact spacing are all
// fixed by this test.
TEST(GameLibrary, TheRecordsJsonFormKeepsThePagesMemberOrder) {
  ProfileBook book;
  book.active = ActiveProfile{"user:00000000000000bb", {"power", "timer"}};
  book.profiles["user:00000000000000bb"] = {"user:00000000000000bb", "R", {"power", "timer"}};
  const GamesStatus status = build_game_library(
      5, {}, {{"user:00000000000000bb", "R", "C:\\G\\r.exe", Genre::sandbox}}, book, false);
  // Every genre is listed in table order with its label, whichever games are in the library.
  const std::string genres =
      R"([{"key":"competitive_fps","label":"شوتر رقابتی"},{"key":"battle_royale","label":"بتل‌رویال"},)"
      R"({"key":"moba","label":"MOBA"},{"key":"racing","label":"مسابقه‌ای"},{"key":"sandbox","label":"سندباکس"},)"
      R"({"key":"strategy","label":"استراتژی"},{"key":"mmorpg","label":"MMORPG"},{"key":"other","label":"سایر"}])";
  // Of the stored power and timer, only power is in "allowedGroups", while "groups" and the active
  // preset keep both in stored order.
  EXPECT_EQ(json::write_compact(games_status_json(status)),
            R"({"scannedAt":5,"elevated":false,"active":{"game":"user:00000000000000bb","groups":["power","timer"]},)"
            R"("games":[{"id":"user:00000000000000bb","name":"R","source":"user","installDir":"C:\\G",)"
            R"("exe":"C:\\G\\r.exe","genre":"sandbox","known":false,"seedGroups":["game_mode","power"],)"
            R"("groups":["power","timer"],"allowedGroups":["power"],"active":true}],"genres":)" +
                genres + "}");

  // An unknown game, no scan time and an empty book reach every optional member, each of which
  // must be written as null and not left out.
  const GamesStatus empty = build_game_library(std::nullopt, {steam("1", "x")}, {}, {}, true);
  const std::string text = json::write_compact(games_status_json(empty));
  EXPECT_TRUE(text.starts_with(R"({"scannedAt":null,"elevated":true,"active":null,"games":[{"id":"steam:1")")) << text;
  EXPECT_NE(text.find(R"("exe":null,"genre":null,"known":false)"), std::string::npos) << text;
}

}  // namespace
}  // namespace tarvex::engine
