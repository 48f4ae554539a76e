/*
 * Checks the pairwise comparison and the vector sort, which computes its lower-cased keys
 * separately and so must be shown to give the same order.
 */
#include "engine/games/game_order.hpp"

#include <gtest/gtest.h>

namespace tarvex::engine {
namespace {

// The tag records the starting position, which tells apart records whose id and lower-cased name
// are equal.
struct Named {
  std::string id;
  std::string name;
  int tag = 0;
};

TEST(GameOrder, NamesLowerCasedThenIds) {
  struct Case {
    Named a, b;
    bool before;
  };
  // The last case is a full tie: neither record comes before the other, as a strict weak ordering
  // requires.
  const Case cases[] = {
      {{"steam:2", "Counter-Strike 2"}, {"steam:1", "counter-strike 2"}, false},
      {{"steam:1", "Counter-Strike 2"}, {"steam:2", "counter-strike 2"}, true},
      {{"x:1", "Ab"}, {"x:0", "abc"}, true},
      {{"x:0", "abc"}, {"x:1", "Ab"}, false},
      {{"x:1", "Zeta"}, {"x:0", "alpha"}, false},
      {{"x:0", "ÄRGER"}, {"x:1", "ärger"}, true},
      {{"x:0", "Ärger"}, {"x:1", "zeta"}, false},  // UTF-8 bytes of ä sort after ASCII
      {{"x:0", "same"}, {"x:0", "Same"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(game_order(c.a, c.b), c.before) << c.a.name << " / " << c.b.name;
}

TEST(GameOrder, SortIsStable) {
  std::vector<Named> games = {
      {"steam:9", "beta", 0}, {"local:a", "Alpha", 1}, {"steam:9", "Beta", 2}, {"epic:x", "alpha", 3}, {"x", "", 4},
  };
  sort_by_game_order(games);
  std::vector<int> tags;
  for (const Named& game : games) tags.push_back(game.tag);
  // The empty name leads, the two alphas go by id (epic before local), and the tied betas keep
  // their order, 0 then 2.
  EXPECT_EQ(tags, (std::vector<int>{4, 3, 1, 0, 2}));
}

}  // namespace
}  // namespace tarvex::engine
