/*
 * Checks the path from raw model text to message and actions, then the helpers for fences and
 * button rows. The reply tests are tables run through parse_model_reply alone, so the object
 * search and action rules are tested through their visible result. Expected Persian texts are
 * written out here and not taken from the shared constants, so a change of wording there fails
 * until it is repeated here.
 */
#include "engine/assistant/model_reply.hpp"

#include <gtest/gtest.h>

#include "engine/test_support/small_stack.hpp"

namespace tarvex::engine {
namespace {

// Shared by the cases where JSON-like text gives no usable object.
const char* const k_unreadable = "پاسخ مدل قابل خواندن نبود.";

// The name is added to each failed check, since all cases of a table share the same two EXPECT
// lines.
struct ReplyCase {
  const char* name;
  std::string text;
  std::string message;
  std::vector<ModelAction> actions;
};

TEST(ParseModelReply, WhateverTheModelSentBecomesAReply) {
  const SetGroupAction power_on{GroupId::power, true};
  // Exactly as many actions as are allowed, mixing both kinds and both states. The five-action
  // case appends one more valid entry, so only the count can be what empties its list.
  const std::string four = R"({"action":"boost","on":true},{"action":"set_group","id":"gpu","on":false},)"
                           R"({"action":"set_group","id":"power","on":true},{"action":"boost","on":false})";
  const ReplyCase cases[] = {
      {"fenced object", "```json\n{\"message\":\"سلام\",\"actions\":[]}\n```", "سلام", {}},
      {"fenced with CRLF", "```json\r\n{\"message\":\"سلام\"}\r\n```\r\n", "سلام", {}},
      {"prose around an object", "بفرمایید:\n{\"message\":\" پیام \",\"actions\":[{\"action\":\"set_group\",\"id\":\"power\",\"on\":true}]}\nپایان",
       "پیام", {power_on}},
      {"plain sentence", "  یک جملهٔ ساده.  \n", "یک جملهٔ ساده.", {}},
      {"empty", " \n\t ", "پاسخی از مدل دریافت نشد.", {}},
      {"message a number", "{\"message\":5}", k_unreadable, {}},
      {"array of numbers", "[1,2,3]", k_unreadable, {}},
      {"broken object", "{\"message\": \"x\"", k_unreadable, {}},
      {"blank message", "{\"message\":\"  \",\"actions\":[]}", "پاسخ مدل خالی بود.", {}},
      {"fence lines only", "```json\n```", "", {}},
      {"braces reversed", "} نه {", "} نه {", {}},
      {"four actions", "{\"message\":\"m\",\"actions\":[" + four + "]}", "m",
       {BoostAction{true}, SetGroupAction{GroupId::gpu, false}, power_on, BoostAction{false}}},
      {"five actions give none", "{\"message\":\"m\",\"actions\":[" + four + R"(,{"action":"boost","on":true}]})", "m", {}},
      {"one invalid id drops all",
       R"({"message":"m","actions":[{"action":"boost","on":true},{"action":"set_group","id":"gpu","on":true},)"
       R"({"action":"set_group","id":"POWER","on":true}]})",
       "m", {}},
      {"boost ignores its id", R"({"message":"m","actions":[{"action":"boost","on":true,"id":"timer"}]})", "m",
       {BoostAction{true}}},
      {"on as a string", R"({"message":"m","actions":[{"action":"boost","on":"true"}]})", "m", {}},
      {"unknown action", R"({"message":"m","actions":[{"action":"Boost","on":true}]})", "m", {}},
      {"set_group without id", R"({"message":"m","actions":[{"action":"set_group","on":true}]})", "m", {}},
      {"actions an object", R"({"message":"m","actions":{"action":"boost","on":true}})", "m", {}},
      {"actions a string", R"({"message":"m","actions":"[]"})", "m", {}},
      {"actions null", R"({"message":"m","actions":null})", "m", {}},
      {"extra members ignored", R"({"message":"m","x":1,"actions":[{"action":"boost","on":false,"why":"x"}]})", "m",
       {BoostAction{false}}},
  };
  // Message and actions are compared separately, which shows that a refused list leaves the
  // message "m" in place.
  for (const ReplyCase& c : cases) {
    const ModelReply reply = parse_model_reply(c.text);
    EXPECT_EQ(reply.message, c.message) << c.name;
    EXPECT_EQ(reply.actions, c.actions) << c.name;
  }
}

// On a small stack, so writing a 100,000-level value back as text overflows at once.
TEST(ParseModelReply, NestingBeyondTheBoundIsUnreadableAndWithinItDropsTheActions) {
  // The enclosing object counts as a level too, so the depth is levels + 1: k_max_depth arrays go
  // one past the bound and k_max_depth - 1 land on it.
  const auto actions_nested = [](std::size_t levels) {
    return R"({"message":"m","actions":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
  };
  // Past the bound nothing parses and the text starts with "{", hence the unreadable notice. At
  // the bound the object parses, but the one entry of "actions" is an array, not an object, so
  // only the list is lost.
  const ReplyCase cases[] = {
      {"100,000 levels", actions_nested(100'000), k_unreadable, {}},
      {"one past the bound", actions_nested(json::k_max_depth), k_unreadable, {}},
      {"at the bound", actions_nested(json::k_max_depth - 1), "m", {}},
  };
  for (const ReplyCase& c : cases) {
    ModelReply reply;
    // ASSERT stops the test when the run fails, as reply would then not hold a result worth
    // comparing.
    ASSERT_TRUE(tarvex::testing::run_on_small_stack([&] { reply = parse_model_reply(c.text); }));
    EXPECT_EQ(reply.message, c.message) << c.name;
    EXPECT_EQ(reply.actions, c.actions) << c.name;
  }
}

TEST(StripCodeFences, DropsFenceLinesOnly) {
  // Covers an indented fence, a language tag after the backticks, a CRLF ending and a final fence
  // line in one input.
  EXPECT_EQ(strip_code_fences("a\n  ```json\nb\r\n```\n"), "a\nb");
  // Two backticks are not enough for a fence, and the closing line feed is dropped even when no
  // line is removed.
  EXPECT_EQ(strip_code_fences("`` not a fence\n"), "`` not a fence");
  EXPECT_EQ(strip_code_fences("a\n\nb"), "a\n\nb");
}

TEST(ActionRows, LabelsForTheButtons) {
  // Both kinds in both states, which reaches all four label texts.
  const std::vector<AssistantAction> rows =
      action_rows({SetGroupAction{GroupId::power, true}, SetGroupAction{GroupId::gpu, false}, BoostAction{true},
                   BoostAction{false}});
  const std::vector<AssistantAction> expected = {
      {"set_group", "power", true, "روشن کردن پاور"},
      {"set_group", "gpu", false, "خاموش کردن گرافیک"},
      {"boost", std::nullopt, true, "روشن کردن همه گروه‌های مجاز"},
      {"boost", std::nullopt, false, "خاموش کردن همه گروه‌ها"},
  };
  EXPECT_EQ(rows, expected);
  // rows[2] is the boost without an id, so this fixes that "id" is written as null and not left
  // out, along with the order of the members.
  EXPECT_EQ(json::write_compact(assistant_action_json(rows[2])),
            "{\"action\":\"boost\",\"id\":null,\"on\":true,\"label\":\"روشن کردن همه گروه‌های مجاز\"}");
}

}  // namespace
}  // namespace tarvex::engine
