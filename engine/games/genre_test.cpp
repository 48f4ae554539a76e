/*
 * Compares the genre table with a second copy written out by hand, including the order of rows and
 * groups, and checks that each id parses back to its genre.
 */
#include "engine/games/genre.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tarvex::engine {
namespace {

using G = GroupId;

TEST(Genre, RowsInOrderWithLabelsAndDefaultGroups) {
  struct Row {
    std::string_view id, label;
    std::vector<GroupId> groups;
  };
  const Row rows[] = {
      {"competitive_fps", "شوتر رقابتی", {G::game_mode, G::power, G::network, G::gpu}},
      {"battle_royale", "بتل\u200cرویال", {G::game_mode, G::power, G::network, G::gpu}},
      {"moba", "MOBA", {G::game_mode, G::power, G::network}},
      {"racing", "مسابقه\u200cای", {G::game_mode, G::power, G::gpu}},
      {"sandbox", "سندباکس", {G::game_mode, G::power}},
      {"strategy", "استراتژی", {G::game_mode, G::power}},
      {"mmorpg", "MMORPG", {G::game_mode, G::power, G::network, G::services}},
      {"other", "سایر", {G::game_mode, G::power}},
  };
  // Stops the test on a mismatch, since the loop uses one index for both lists.
  ASSERT_EQ(std::size(rows), k_all_genres.size());
  for (std::size_t i = 0; i < k_all_genres.size(); ++i) {
    const Genre genre = k_all_genres[i];
    // genre.cpp indexes its tables by the enum's value, so value and list position must agree.
    EXPECT_EQ(static_cast<std::size_t>(genre), i);
    EXPECT_EQ(genre_id(genre), rows[i].id);
    EXPECT_EQ(genre_label(genre), rows[i].label) << rows[i].id;
    const auto groups = genre_default_groups(genre);
    EXPECT_EQ(std::vector<GroupId>(groups.begin(), groups.end()), rows[i].groups) << rows[i].id;
    EXPECT_EQ(parse_genre(rows[i].id), genre);
  }
}

// Letter case, spaces at either end and a hyphen for the underscore each make a text unknown.
TEST(Genre, ParseAcceptsOnlyTheExactIds) {
  for (const std::string_view text : {"Racing", " racing", "racing ", "RACING", "", "fps", "competitive-fps"}) {
    EXPECT_EQ(parse_genre(text), std::nullopt) << '"' << text << '"';
  }
  EXPECT_EQ(parse_genre("racing"), Genre::racing);
  EXPECT_EQ(static_cast<int>(*parse_genre("racing")), 3);
}

}  // namespace
}  // namespace tarvex::engine
