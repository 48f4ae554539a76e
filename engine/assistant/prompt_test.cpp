/*
 * Fixes the exact wording and layout of the prompts, the request body and the cutting of long
 * questions. The expected strings are written out in full where layout matters, so a changed
 * separator or key order fails as surely as a changed word. The system prompt is first split into
 * lines and then checked by index.
 */
#include "engine/assistant/prompt.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvex::engine {
namespace {

// Keeps empty lines, and a line feed at the end yields one more empty line: "a\n" gives "a" and
// "". The count of 19 would therefore also notice a trailing line feed.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return lines;
    at = end + 1;
  }
}

TEST(SystemPrompt, NineteenLinesWithTheLimitAndTheGroupIds) {
  const std::string prompt = system_prompt();
  const std::vector<std::string> lines = lines_of(prompt);
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_FALSE(prompt.ends_with('\n'));
  EXPECT_EQ(lines[0], "تو دستیار فارسی‌زبان برنامهٔ ویندوزی «Tarvex» هستی.");
  // The indexes start at 0; the failure message adds 1 to show the line as a reader counts it.
  for (const std::size_t empty : {2u, 10u, 15u}) EXPECT_EQ(lines[empty], "") << empty + 1;
  // The limit is printed with std::to_string, so it appears as a Latin digit inside the Persian
  // line.
  EXPECT_EQ(lines[9], "6) حداکثر 4 اقدام در هر پاسخ مجاز است.");
  EXPECT_EQ(lines[12], "- \"set_group\" با فیلدهای id و on (مثلاً روشن کردن یک گروه)");
  EXPECT_EQ(lines[14],
            "گروه‌های مجاز: timer, islc, game_mode, power, network, storage, gpu, adapter, peripheral, services, "
            "bios_tuner, debloat, apps");
  EXPECT_EQ(lines[17], "{\"message\":\"پاسخ فارسی\",\"actions\":[{\"action\":\"set_group\",\"id\":\"power\",\"on\":true}]}");
  EXPECT_EQ(lines[18], "اگر اقدامی لازم نیست، actions را یک فهرست خالی بگذار.");
}

TEST(ContextPrompt, RowsShowTheIdStateAndReasonOnly) {
  AssistantContext context;
  context.groups = {{GroupId::timer, true, false, std::nullopt},
                    {GroupId::power, false, true, "نیاز به اجرای با دسترسی مدیر"},
                    // Locked without a reason prints free: the column is the reason's.
                    {GroupId::gpu, false, true, std::nullopt}};
  EXPECT_EQ(context_prompt(context),
            "وضعیت واقعی این دستگاه:\n"
            "- دسترسی مدیر: ندارد\n"
            "گروه‌ها (شناسه | وضعیت | قفل):\n"
            "- timer | روشن | آزاد\n"
            "- power | خاموش | قفل — نیاز به اجرای با دسترسی مدیر\n"
            "- gpu | خاموش | آزاد\n"
            "\n"
            "پرسش کاربر را فقط بر پایهٔ همین وضعیت پاسخ بده.");
  context.elevated = true;
  context.groups.clear();
  // With no rows, the line feed of the column heading is followed directly by the one before the
  // closing sentence, which leaves one blank line.
  EXPECT_EQ(context_prompt(context),
            "وضعیت واقعی این دستگاه:\n- دسترسی مدیر: دارد\nگروه‌ها (شناسه | وضعیت | قفل):\n\n"
            "پرسش کاربر را فقط بر پایهٔ همین وضعیت پاسخ بده.");
  // An empty question still leaves the prefix with its trailing space.
  EXPECT_EQ(user_prompt(context, ""), context_prompt(context) + "\n\nپرسش کاربر: ");
}

TEST(ChatRequestBody, CompactWithKeysInByteOrder) {
  // Compared as text and not as parsed JSON, so key order, spacing and escaping are all covered.
  EXPECT_EQ(chat_request_body("gpt-4o-mini", "sys \"q\"\n", "سلام"),
            "{\"max_tokens\":700,\"messages\":[{\"content\":\"sys \\\"q\\\"\\n\",\"role\":\"system\"},"
            "{\"content\":\"سلام\",\"role\":\"user\"}],\"model\":\"gpt-4o-mini\",\"temperature\":0.2}");
}

TEST(ClipQuestion, CutsToSixHundredScalarValues) {
  std::string persian;
  // This letter takes two bytes in UTF-8, so a limit counted in bytes would keep only 300 of them.
  for (int i = 0; i < 700; ++i) persian += "س";
  std::string expected;
  for (int i = 0; i < 600; ++i) expected += "س";
  EXPECT_EQ(clip_question(persian), expected);
  // The emoji is character 600 and takes four bytes: the cut falls at byte 603, after the whole
  // emoji and before "tail".
  const std::string mixed = std::string(599, 'a') + "😀" + "tail";
  EXPECT_EQ(clip_question(mixed), std::string(599, 'a') + "😀");
  EXPECT_EQ(clip_question("کوتاه"), "کوتاه");
  EXPECT_EQ(clip_question(""), "");
}

}  // namespace
}  // namespace tarvex::engine
