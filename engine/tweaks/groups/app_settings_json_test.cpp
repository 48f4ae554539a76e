/*
 * Checks the three JSON edits as byte-exact text transformations. A table drives the round trip of
 * reading a boolean, setting it to false and putting the old value back, feeding each result into
 * the next step. The other tests cover texts that must be refused, paths blocked by something that
 * is not an object, very deep nesting, and the commas around a removed member.
 */
#include "engine/tweaks/groups/app_settings_json.hpp"

#include <gtest/gtest.h>

namespace tarvex::engine {
namespace {

// The two shapes of key path under test: a member directly at the root, and one inside an object
// that may have to be created or pruned.
const std::vector<std::string> k_discord = {"enableHardwareAcceleration"};
const std::vector<std::string> k_browser = {"hardware_acceleration_mode", "enabled"};

// One round trip. `previous` serves twice, as the expected answer of the first read and as the
// value handed to the restore; nothing there means the member is to be removed.
struct EditRow {
  std::string_view text;
  const std::vector<std::string>* keys;
  std::optional<bool> previous;
  std::string_view after_set;
  std::string_view after_restore;
};

// Set false, then put back what was read before: only the member's own bytes
// change, so numbers, order, spaces and line endings survive.
TEST(AppSettingsJson, EditsOnlyTheMemberAndPutsItBack) {
  const EditRow rows[] = {
      {R"({"b":1.50,"a":[1e5,-0.0]})", &k_browser, std::nullopt,
       R"({"b":1.50,"a":[1e5,-0.0],"hardware_acceleration_mode":{"enabled":false}})", R"({"b":1.50,"a":[1e5,-0.0]})"},
      {"{\r\n  \"z\": 10000000000000000001,\r\n  \"hardware_acceleration_mode\": {\r\n    \"enabled\": true\r\n  }\r\n}\r\n",
       &k_browser, true,
       "{\r\n  \"z\": 10000000000000000001,\r\n  \"hardware_acceleration_mode\": {\r\n    \"enabled\": false\r\n  }\r\n}\r\n",
       "{\r\n  \"z\": 10000000000000000001,\r\n  \"hardware_acceleration_mode\": {\r\n    \"enabled\": true\r\n  }\r\n}\r\n"},
      {"{}", &k_discord, std::nullopt, R"({"enableHardwareAcceleration":false})", "{}"},
      {"{ }\n", &k_discord, std::nullopt, "{\"enableHardwareAcceleration\":false }\n", "{ }\n"},
      {R"({"enableHardwareAcceleration":false,"x":2})", &k_discord, false, R"({"enableHardwareAcceleration":false,"x":2})",
       R"({"enableHardwareAcceleration":false,"x":2})"},
      {R"({"hardware_acceleration_mode":{"other":1E+2}})", &k_browser, std::nullopt,
       R"({"hardware_acceleration_mode":{"other":1E+2,"enabled":false}})", R"({"hardware_acceleration_mode":{"other":1E+2}})"},
      // A member holding no boolean is recorded as absent and removed.
      {R"({"enableHardwareAcceleration":"yes", "x":0})", &k_discord, std::nullopt,
       R"({"enableHardwareAcceleration":false, "x":0})", R"({"x":0})"},
      // An object left empty is pruned, as the group cannot tell it from its own.
      {R"({"hardware_acceleration_mode":{},"q":null})", &k_browser, std::nullopt,
       R"({"hardware_acceleration_mode":{"enabled":false},"q":null})", R"({"q":null})"},
      // Of a repeated member the last counts; escaped keys match their text.
      {R"({"\u0065nableHardwareAcceleration":true,"enableHardwareAcceleration":false})", &k_discord, false,
       R"({"\u0065nableHardwareAcceleration":true,"enableHardwareAcceleration":false})",
       R"({"\u0065nableHardwareAcceleration":true,"enableHardwareAcceleration":false})"},
      {"\xEF\xBB\xBF{\"s\":\"\xD9\x81\"}", &k_discord, std::nullopt,
       "\xEF\xBB\xBF{\"s\":\"\xD9\x81\",\"enableHardwareAcceleration\":false}", "\xEF\xBB\xBF{\"s\":\"\xD9\x81\"}"},
  };
  for (const EditRow& row : rows) {
    SCOPED_TRACE(row.text);
    // Wrapped in the outer optional so that an empty `previous` means valid text without a boolean
    // and not invalid text.
    EXPECT_EQ(json_bool_at(row.text, *row.keys), std::optional<std::optional<bool>>(row.previous));
    const std::optional<std::string> set = json_set_bool(row.text, *row.keys, false);
    // Must stop here on failure, as the next lines dereference the result.
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(*set, row.after_set);
    // Restores from the edited text and not from row.text, so the insertion and the removal are
    // tested as a pair.
    EXPECT_EQ(json_restore_bool(*set, *row.keys, row.previous), std::optional<std::string>(row.after_restore));
  }
}

TEST(AppSettingsJson, InvalidTextIsNeverEdited) {
  // The last row gives its length of 8 explicitly, so the NUL after the seven bytes of the object
  // belongs to the text and counts as trailing garbage.
  const std::string_view rows[] = {
      "", "{", R"({"a":1,})", R"({"a":01})", "{} x", R"({"a":"\x"})", "{\"a\":\"\xC3\"}", R"({"a":"\ud800"})",
      "{\"a\":\"tab\there\"}", "[1,]", R"({"a":tru})", std::string_view("{\"a\":1}\0", 8),
  };
  for (const std::string_view text : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(json_bool_at(text, k_browser), std::nullopt);
    EXPECT_EQ(json_set_bool(text, k_browser, false), std::nullopt);
    EXPECT_EQ(json_restore_bool(text, k_browser, std::nullopt), std::nullopt);
  }
}

TEST(AppSettingsJson, NoObjectOnTheWayLeavesTheTextAlone) {
  // All of these are valid JSON, but the root or the first key's value is not an object.
  const std::string_view rows[] = {"[1]", "true", R"({"hardware_acceleration_mode":5})",
                                   R"({"hardware_acceleration_mode":[{"enabled":true}]})"};
  for (const std::string_view text : rows) {
    SCOPED_TRACE(text);
    // Reading and editing differ here: the read answers valid but no boolean, while set and
    // restore refuse, because neither replaces another kind of value by an object.
    EXPECT_EQ(json_bool_at(text, k_browser), std::optional<std::optional<bool>>(std::optional<bool>()));
    EXPECT_EQ(json_set_bool(text, k_browser, false), std::nullopt);
    EXPECT_EQ(json_restore_bool(text, k_browser, true), std::nullopt);
  }
}

TEST(AppSettingsJson, DeepNestingIsRefusedNotRecursedInto) {
  // The brackets are balanced and the text is otherwise valid, so the refusal has to come from the
  // depth bound.
  const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_EQ(json_set_bool(deep, k_discord, false), std::nullopt);
}

TEST(AppSettingsJson, RestoreRemovesTheFirstOfSeveralMembersWithItsComma) {
  // Cuts from the removed key to the next one, which takes the comma and the space along.
  EXPECT_EQ(json_restore_bool(R"({"enableHardwareAcceleration":false, "a":1})", k_discord, std::nullopt),
            std::optional<std::string>(R"({"a":1})"));
  // Takes two removals: dropping "enabled" leaves an empty object, and that member then goes
  // together with the comma before it.
  EXPECT_EQ(json_restore_bool(R"({"a":1,"hardware_acceleration_mode":{"enabled":false},"b":2})", k_browser, std::nullopt),
            std::optional<std::string>(R"({"a":1,"b":2})"));
}

}  // namespace
}  // namespace tarvex::engine
