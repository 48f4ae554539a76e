#include "engine/games/profile_book.hpp"

#include <gtest/gtest.h>

#include "engine/common/utf8_path.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::engine {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

constexpr std::string_view k_book =
    R"({"profiles":{"local:cs2":{"id":"local:cs2","name":"Counter-Strike 2","groups":["game_mode","power"]},)"
    R"("steam:570":{"id":"steam:570","name":"دوتا","groups":[]}},"active":{"game":"local:cs2","groups":["power"]}})";

TEST(ProfileBook, ReadsTheStoredPresetsAndTheActiveOne) {
  const auto book = parse_profile_book(k_book);
  ASSERT_TRUE(book);
  ASSERT_EQ(book->profiles.size(), 2u);
  EXPECT_EQ(book->profiles.at("local:cs2"), (GameProfile{"Counter-Strike 2", {"game_mode", "power"}}));
  EXPECT_EQ(book->profiles.at("steam:570").name, "دوتا");
  EXPECT_EQ(book->active, (ActiveProfile{"local:cs2", {"power"}}));
}

TEST(ProfileBook, MissingMembersReadAsDefaultsAndOthersAreSkipped) {
  struct Row {
    const char* bytes;
    ProfileBook expected;
  };
  const Row rows[] = {
      {"{}", {}},
      {R"({"active":null})", {}},
      {R"({"extra":[1,2],"profiles":{}})", {}},
      {R"({"profiles":{"g":{}}})", {{{"g", GameProfile{}}}, std::nullopt}},
      {R"({"profiles":{"g":{"id":"other","name":"N","x":1}}})", {{{"g", GameProfile{"N", {}}}}, std::nullopt}},
      {R"({"active":{}})", {{}, ActiveProfile{}}},
      {R"({"active":{"game":"steam:1"}})", {{}, ActiveProfile{"steam:1", {}}}},
      {" {\"active\":{\"groups\":[\"gpu\"]}}\n", {{}, ActiveProfile{"", {"gpu"}}}},
  };
  for (const Row& row : rows) EXPECT_EQ(parse_profile_book(row.bytes), row.expected) << row.bytes;
}

TEST(ProfileBook, MalformedBooksAreUnreadable) {
  const char* rows[] = {
      "",
      "\xEF\xBB\xBF{}",
      "{} {}",
      "[]",
      "null",
      R"({"profiles":[]})",
      R"({"profiles":{},"profiles":{}})",
      R"({"profiles":{"g":{"id":1}}})",
      R"({"profiles":{"g":{"name":null}}})",
      R"({"profiles":{"g":{"groups":["a",1]}}})",
      R"({"profiles":{"g":{"name":"a","name":"b"}}})",
      R"({"profiles":{"g":{},"g":{}}})",
      R"({"profiles":{"g":[]}})",
      R"({"active":"local:cs2"})",
      R"({"active":{"game":null}})",
      R"({"active":{"groups":"gpu"}})",
      R"({"active":null,"active":null})",
  };
  for (const char* bytes : rows) EXPECT_FALSE(parse_profile_book(bytes)) << bytes;
}

TEST(ProfileBook, LoadsTheFileAndHeldGroupsFollowTheActivePreset) {
  TempDir dir;
  ScopedEnv appdata("APPDATA", path_to_utf8(dir.path()));
  EXPECT_EQ(profile_book_path(), dir.path() / "Tarvex" / "game-profiles.json");
  EXPECT_EQ(load_profile_book(), ProfileBook{});
  EXPECT_TRUE(held_profile_groups().empty());

  std::filesystem::create_directories(dir.path() / "Tarvex");
  write_file(profile_book_path(), R"({"active":{"game":"g","groups":["apps","timer","gpu","gpu","nope","islc"]}})");
  EXPECT_EQ(held_profile_groups(), (std::vector<GroupId>{GroupId::gpu, GroupId::apps}));

  write_file(profile_book_path(), std::string(k_book) + "x");
  EXPECT_EQ(load_profile_book(), ProfileBook{});
}

TEST(ProfileBook, ActiveGroupsAreTrackedGroupsInTableOrder) {
  EXPECT_EQ(active_profile_groups({"g", {"debloat", "game_mode", "Power", "islc"}}),
            (std::vector<GroupId>{GroupId::game_mode, GroupId::debloat}));
  EXPECT_TRUE(active_profile_groups({"g", {"timer", "islc"}}).empty());
  EXPECT_TRUE(active_profile_groups({}).empty());
}

}  // namespace
}  // namespace tarvex::engine
