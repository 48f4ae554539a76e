/*
 * Checks the reading of command arguments from parsed JSON, without an application or a server.
 * One test runs a table of calls and compares the complete error text of each refused one. The
 * other reads valid calls and checks the typed values by index, including null, an array and an
 * empty spec list.
 */
#include "apps/desktop/src/dispatch/command_args.hpp"

#include <gtest/gtest.h>

namespace tarvex::app {
namespace {

using json::Json;

// The order here fixes the indexes used below: group is 0, key is 1 and on is 2.
constexpr ArgSpec k_tweak_set[] = {{"group", ArgType::text}, {"key", ArgType::text}, {"on", ArgType::flag}};
constexpr ArgSpec k_elevate[] = {{"requested", ArgType::texts}};
// The optional name may be null but must still be present; the last two rows for this command show
// a wrong type and a missing key.
constexpr ArgSpec k_game_add[] = {{"exe", ArgType::text}, {"name", ArgType::optional_text}, {"genre", ArgType::text}};

TEST(CommandArgs, RejectsTheFirstArgumentThatCannotBeReadWithItsText) {
  // The specs are a view of the constant arrays above, so rows with different argument counts fit
  // in one table.
  struct Row {
    std::string_view command;
    std::span<const ArgSpec> specs;
    const char* args;
    const char* expected;  // nullptr: read
  };
  const Row rows[] = {
      {"tweak_set", k_tweak_set, R"({"group":"power","key":"k","on":true})", nullptr},
      {"tweak_set", k_tweak_set, R"({})", "invalid args `group` for command `tweak_set`: command tweak_set missing required key group"},
      // Reading stops at the first failure: `key` is missing too but not named.
      {"tweak_set", k_tweak_set, R"({"group":5})",
       "invalid args `group` for command `tweak_set`: invalid type: integer `5`, expected a string"},
      {"tweak_set", k_tweak_set, R"({"group":"power","key":"k","on":"true"})",
       "invalid args `on` for command `tweak_set`: invalid type: string \"true\", expected a boolean"},
      {"tweak_set", k_tweak_set, R"({"group":"power","key":null,"on":true})",
       "invalid args `key` for command `tweak_set`: invalid type: null, expected a string"},
      {"tweak_set", k_tweak_set, R"({"group":"power","key":"k","on":1.5})",
       "invalid args `on` for command `tweak_set`: invalid type: floating point `1.5`, expected a boolean"},
      {"tweak_set", k_tweak_set, R"({"group":[],"key":"k","on":true})",
       "invalid args `group` for command `tweak_set`: invalid type: sequence, expected a string"},
      {"tweak_set", k_tweak_set, R"({"group":{},"key":"k","on":true})",
       "invalid args `group` for command `tweak_set`: invalid type: map, expected a string"},
      {"elevate", k_elevate, R"({"requested":[]})", nullptr},
      {"elevate", k_elevate, R"({"requested":["power",3]})",
       "invalid args `requested` for command `elevate`: invalid type: integer `3`, expected a string"},
      {"elevate", k_elevate, R"({"requested":"power"})",
       "invalid args `requested` for command `elevate`: invalid type: string \"power\", expected a sequence"},
      {"game_add", k_game_add, R"({"exe":"a.exe","name":null,"genre":"moba"})", nullptr},
      {"game_add", k_game_add, R"({"exe":"a.exe","name":false,"genre":"moba"})",
       "invalid args `name` for command `game_add`: invalid type: boolean `false`, expected a string or null"},
      {"game_add", k_game_add, R"({"exe":"a.exe","genre":"moba"})",
       "invalid args `name` for command `game_add`: command game_add missing required key name"},
  };
  for (const Row& row : rows) {
    // A row's JSON must itself parse, because only the reading of arguments is under test here.
    const Result<CommandArgs> read = read_command_args(row.command, row.specs, Json::parse(row.args));
    if (row.expected == nullptr) {
      // error() is asked for only when the reading failed, since a successful result holds no
      // error to print.
      EXPECT_TRUE(read.ok()) << row.args << ": " << (read ? "" : read.error());
    } else {
      // An assertion rather than an expectation: the next line takes the error, which exists only
      // if the reading failed.
      ASSERT_FALSE(read.ok()) << row.args;
      EXPECT_EQ(read.error(), row.expected) << row.args;
    }
  }
}

TEST(CommandArgs, GivesTheTypedValuesInSpecOrderAndIgnoresOtherMembers) {
  // The members are sent in the reverse of spec order with an extra one between them, so index 0
  // can be "gpu" only if values are looked up by key.
  const Result<CommandArgs> tweak =
      read_command_args("tweak_set", k_tweak_set, Json::parse(R"({"on":false,"extra":1,"key":"ک","group":"gpu"})"));
  ASSERT_TRUE(tweak.ok());
  EXPECT_EQ(tweak->text(0), "gpu");
  EXPECT_EQ(tweak->text(1), "ک");
  EXPECT_FALSE(tweak->flag(2));

  const Result<CommandArgs> game =
      read_command_args("game_add", k_game_add, Json::parse(R"({"exe":"a.exe","name":null,"genre":"moba"})"));
  ASSERT_TRUE(game.ok());
  // A JSON null arrives as an empty optional, not as an empty string.
  EXPECT_EQ(game->optional_text(1), std::nullopt);

  const Result<CommandArgs> elevate = read_command_args("elevate", k_elevate, Json::parse(R"({"requested":["a","b"]})"));
  ASSERT_TRUE(elevate.ok());
  EXPECT_EQ(elevate->texts(0), (std::vector<std::string>{"a", "b"}));

  // An empty spec list gives a successful result that holds no values.
  EXPECT_EQ(read_command_args("ui_ready", {}, Json::parse("{}"))->size(), 0u);
}

}  // namespace
}  // namespace tarvex::app
