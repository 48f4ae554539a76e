#include "engine/games/game_id.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace tarvex::engine {
namespace {

// FNV-1a 64 written out here, so a fault in the code's own hash cannot hide.
std::string independent_user_id(std::string_view lower_case_utf8) {
  unsigned long long hash = 14695981039346656037ULL;
  for (const unsigned char byte : lower_case_utf8) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", hash);
  return std::string("user:") + text;
}

TEST(GameId, SourcePrefixesAndWords) {
  EXPECT_EQ(steam_game_id("2357570"), "steam:2357570");
  EXPECT_EQ(epic_game_id("Sugar"), "epic:Sugar");
  EXPECT_EQ(local_game_id("overwatch-2"), "local:overwatch-2");
  EXPECT_EQ(game_source_word(GameSource::steam), "steam");
  EXPECT_EQ(game_source_word(GameSource::epic), "epic");
  EXPECT_EQ(game_source_word(GameSource::standalone), "standalone");
  EXPECT_EQ(game_source_word(GameSource::user), "user");
}

TEST(GameId, UserIdHashesTheUnicodeLowerCasedPath) {
  // Cyrillic, Greek, Latin with diaeresis and Persian (caseless) letters.
  EXPECT_EQ(user_game_id("D:\\Игры\\ÄRGER\\ΣΠΟΡ\\بازی.EXE"),
            independent_user_id("d:\\игры\\ärger\\σπορ\\بازی.exe"));
  EXPECT_EQ(user_game_id("D:\\Игры\\ÄRGER\\ΣΠΟΡ\\بازی.EXE"), user_game_id("d:\\игры\\ärger\\σπορ\\بازی.exe"));
  EXPECT_NE(user_game_id("D:\\Games\\a.exe"), user_game_id("D:/Games/a.exe"));
  // Published FNV-1a 64 vectors; the empty text shows the zero padding width.
  EXPECT_EQ(user_game_id(""), "user:cbf29ce484222325");
  EXPECT_EQ(user_game_id("A"), "user:af63dc4c8601ec8c");
  // An invalid byte is hashed as U+FFFD.
  EXPECT_EQ(user_game_id("C:\\\xff.exe"), independent_user_id("c:\\\xEF\xBF\xBD.exe"));
}

TEST(GameId, UserIdKeepsLeadingZeroDigits) {
  EXPECT_EQ(user_game_id("C:\\Games\\Game29.exe"), "user:004b75c1f173aa20");
  EXPECT_EQ(user_game_id("C:\\Games\\Game29.exe"), independent_user_id("c:\\games\\game29.exe"));
}

}  // namespace
}  // namespace tarvex::engine
