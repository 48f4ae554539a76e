/*
 * Checks assistant_ask end to end against a local server that records what it receives and sends
 * canned answers. The fixture supplies the simulated machine, the data folder and the key
 * protection; each test stores settings, sets the server's answer, asks, and then compares both
 * the reply and the recorded traffic. Expected prompts and notices are written out here by hand,
 * while expected offline answers are computed from the same context as the code under test. The
 * server keeps its last canned answer, so a test sets it before it asks.
 */
#include "apps/desktop/src/assistant/assistant_ask.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "apps/desktop/src/assistant/assistant_settings.hpp"
#include "apps/desktop/src/dashboard/dashboard_status.hpp"
#include "apps/desktop/src/test_support/assistant_fixture.hpp"
#include "apps/desktop/src/test_support/recording_server.hpp"
#include "engine/assistant/offline_answers.hpp"
#include "engine/assistant/prompt.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/small_stack.hpp"

namespace tarvex::app {
namespace {

using testing::CannedAnswer;
using testing::RecordingServer;

constexpr const char* k_key = "sk-live-5d1f0c7e9a2b4c6d8e0f";
// The notices are spelled out, not taken from the engine's texts, so a change of wording there
// fails here.
const std::string k_no_connection = "ارتباط با مدل برقرار نشد؛ پاسخ محلی نمایش داده می‌شود.";
const std::string k_empty = "پاسخ مدل خالی بود؛ پاسخ محلی نمایش داده می‌شود.";
// The code in Persian digits, as every number inside a Persian sentence.
std::string code_notice(const std::string& code) {
  // The right-to-left mark U+200F after the digits is part of the expected text; without it the
  // comparison fails, though the two strings may look alike.
  return "مدل پاسخ درست نداد (کد " + code + "\u200F)؛ پاسخ محلی نمایش داده می‌شود.";
}

// The system prompt as the service must receive it, line by line.
std::string golden_system_prompt() {
  // Each element is one line of the prompt. The list of allowed groups is split over two literals
  // with no comma between them, so the two join into a single line.
  const char* lines[] = {
      "تو دستیار فارسی‌زبان برنامهٔ ویندوزی «Tarvex» هستی.",
      "کار تو توضیح وضعیت بهینه‌سازی و پیشنهاد تغییر است.",
      "",
      "قواعد:",
      "1) فقط فارسی و کوتاه پاسخ بده.",
      "2) تو خودت هیچ تغییری در ویندوز اعمال نمی‌کنی؛ فقط می‌توانی پیشنهاد بدهی و کاربر آن را تأیید کند.",
      "3) هیچ دستور رجیستری، خط فرمان، اسکریپت یا کدی اجرا یا پیشنهاد نکن.",
      "4) هیچ‌وقت رمز عبور یا اطلاعات سخت‌افزاری را درخواست نکن و اگر دیدی بازگو نکن.",
      "5) گروه قفل‌شده را پیشنهاد نکن؛ فقط دلیل قفل بودنش را توضیح بده.",
      "6) حداکثر 4 اقدام در هر پاسخ مجاز است.",
      "",
      "اگر می‌خواهی تغییری پیشنهاد بدهی، فقط و فقط از این دو اقدام استفاده کن:",
      "- \"set_group\" با فیلدهای id و on (مثلاً روشن کردن یک گروه)",
      "- \"boost\" با فیلد on (روشن/خاموش کردن همهٔ گروه‌های مجاز)",
      "گروه‌های مجاز: timer, islc, game_mode, power, network, storage, gpu, adapter, peripheral, services, "
      "bios_tuner, debloat, apps",
      "",
      "پاسخ را همیشه به‌صورت یک شیء JSON و دقیقاً با همین ساختار برگردان:",
      "{\"message\":\"پاسخ فارسی\",\"actions\":[{\"action\":\"set_group\",\"id\":\"power\",\"on\":true}]}",
      "اگر اقدامی لازم نیست، actions را یک فهرست خالی بگذار.",
  };
  std::string text = lines[0];
  // Line breaks go between the lines only, so the text does not end with one.
  for (std::size_t i = 1; i < std::size(lines); ++i) {
    text += '\n';
    text += lines[i];
  }
  return text;
}

// Writes text as a JSON string, escaping quotes, backslashes and line feeds. Other bytes pass
// unchanged, which keeps Persian letters as plain UTF-8 but means that the text must hold no other
// control characters.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out + "\"";
}

// The content is inserted as ready JSON, not as text, so a caller can pass null as well as a
// string made by json_string.
std::string model_answer(const std::string& content_json) {
  return R"({"id":"x","choices":[{"index":0,"message":{"role":"assistant","content":)" + content_json + "}}]}";
}

class AssistantAskTest : public testing::AssistantFixture {
 protected:
  void configure(std::string_view base) { (void)configure_assistant(protection(), base, "gpt-4o-mini", k_key); }

  AssistantReply ask(std::string_view message) {
    // The lambda reads client_ when it is called, so a test may replace the client between two
    // questions.
    const Result<AssistantReply> reply = assistant_ask(context_, protection(), [this] { return client_.get(); }, message);
    EXPECT_TRUE(reply.ok()) << reply.error();
    // After a failed expectation an empty reply is returned, so the test goes on to report its
    // other checks and does not read a missing value.
    return reply.ok() ? *reply : AssistantReply{};
  }

  // The status table of the fixture's dashboard, written out by the rules.
  std::string golden_table() {
    // Built from the live dashboard status, so the table follows the fixture's groups; only its
    // wording and layout are fixed here. The last column depends on whether a reason is present.
    const DashboardStatus status = build_dashboard_status(context_).value();
    std::string table = "وضعیت واقعی این دستگاه:\n- دسترسی مدیر: ";
    table += status.elevated ? "دارد\n" : "ندارد\n";
    table += "گروه‌ها (شناسه | وضعیت | قفل):\n";
    for (const DashboardGroup& g : status.groups) {
      table += "- " + g.id + " | " + (g.on ? "روشن" : "خاموش") + " | " + (g.reason ? "قفل — " + *g.reason : "آزاد") + "\n";
    }
    return table + "\nپرسش کاربر را فقط بر پایهٔ همین وضعیت پاسخ بده.";
  }

  // Reads the context anew, so the result matches a reply only while the simulated machine stays
  // as it was when the question was asked.
  std::string offline(std::string_view question) { return engine::offline_answer(assistant_context(context_), question); }

  RecordingServer server_;
  std::unique_ptr<HttpClient> client_ = make_http_client(std::chrono::seconds(5));
};

TEST_F(AssistantAskTest, SendsTheRequestInItsExactFormAndReadsTheActions) {
  set_elevated(false);
  // The doubled slash at the end must vanish from the request line checked below.
  configure(server_.base_url("/v1//"));
  // The content is wrapped in a json code fence, which has to be removed before the message and
  // its actions can be read.
  server_.answer_with(CannedAnswer::json(model_answer(json_string(
      "```json\n{\"message\":\"سلام\",\"actions\":[{\"action\":\"set_group\",\"id\":\"power\",\"on\":true},"
      "{\"action\":\"boost\",\"on\":false}]}\n```"))));
  const AssistantReply reply = ask("  تایمر چیست؟ \n");

  const std::vector<testing::RecordedRequest> requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  const testing::RecordedRequest& sent = requests[0];
  EXPECT_EQ(sent.request_line, "POST /v1/chat/completions HTTP/1.1");
  EXPECT_EQ(sent.header("Host"), "127.0.0.1:" + std::to_string(server_.port()));
  EXPECT_EQ(sent.header("Authorization"), std::string("Bearer ") + k_key);
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  // Compared byte for byte, so the order of keys counts: they stand in alphabetical order at each
  // level. The question appears without the blanks and the line feed that surrounded it in the
  // call.
  const std::string golden = "{\"max_tokens\":700,\"messages\":[{\"content\":" + json_string(golden_system_prompt()) +
                             ",\"role\":\"system\"},{\"content\":" +
                             json_string(golden_table() + "\n\nپرسش کاربر: تایمر چیست؟") +
                             ",\"role\":\"user\"}],\"model\":\"gpt-4o-mini\",\"temperature\":0.2}";
  EXPECT_EQ(sent.body, golden);
  // The length counts bytes, not characters; a Persian letter takes two or more bytes in UTF-8.
  EXPECT_EQ(sent.header("Content-Length"), std::to_string(golden.size()));
  // The expected table takes elevation from the same status as the code, so a wrong value would
  // change both sides alike. This line checks on its own that the missing elevation was told.
  EXPECT_NE(sent.body.find("ندارد"), std::string::npos);
  // The key travels in the Authorization header only.
  std::size_t carrying = 0;
  // Each comparison adds 0 or 1, so the sum is the number of header lines that hold the key.
  for (const std::string& line : sent.header_lines) carrying += line.find(k_key) != std::string::npos;
  EXPECT_EQ(carrying, 1u);
  EXPECT_EQ(sent.request_line.find(k_key), std::string::npos);

  // The boost action has no group, so its id is written as null, as is the absent notice.
  EXPECT_EQ(json::write_compact(assistant_reply_json(reply)),
            R"({"message":"سلام","actions":[{"action":"set_group","id":"power","on":true,"label":"روشن کردن پاور"},)"
            R"({"action":"boost","id":null,"on":false,"label":"خاموش کردن همه گروه‌ها"}],"source":"model","notice":null})");
}

// One canned answer and the reply it must lead to; the name marks the case in a failure message.
struct AnswerCase {
  const char* name;
  CannedAnswer answer;
  std::string source;
  std::optional<std::string> notice;
  std::string message;  // the model's; empty: the offline answer
};

TEST_F(AssistantAskTest, EachKindOfAnswerGivesItsReply) {
  configure(server_.base_url());
  const std::string five = R"([{"action":"boost","on":true},{"action":"boost","on":true},{"action":"boost","on":true},)"
                           R"({"action":"boost","on":true},{"action":"boost","on":true}])";
  // The oversized body is a valid answer followed by k_max_body_bytes spaces. Blanks after a
  // document keep it valid JSON, so only its size can be the reason to refuse it. A null content
  // gives the local answer, while an empty string still counts as the model's reply and gets a
  // stock message. With five actions, one more than the prompt allows, the message is kept and the
  // whole action list is dropped.
  const AnswerCase cases[] = {
      {"401", CannedAnswer::status(401, "Unauthorized", R"({"error":"bad key"})"), "local", code_notice("۴۰۱"), ""},
      {"500", CannedAnswer::status(500, "Internal Server Error"), "local", code_notice("۵۰۰"), ""},
      {"not json", CannedAnswer::json("<html>"), "local", k_empty, ""},
      {"no choices", CannedAnswer::json(R"({"choices":[]})"), "local", k_empty, ""},
      {"content null", CannedAnswer::json(model_answer("null")), "local", k_empty, ""},
      {"body over 1 MiB",
       CannedAnswer::json(model_answer(json_string("x")) + std::string(k_max_body_bytes, ' ')), "local", k_empty, ""},
      {"prose", CannedAnswer::json(model_answer(json_string(" فقط یک جمله. "))), "model", std::nullopt,
       "فقط یک جمله."},
      {"five actions", CannedAnswer::json(model_answer(json_string(R"({"message":"پنج","actions":)" + five + "}"))),
       "model", std::nullopt, "پنج"},
      {"empty content", CannedAnswer::json(model_answer(json_string(""))), "model", std::nullopt,
       "پاسخی از مدل دریافت نشد."},
  };
  for (const AnswerCase& c : cases) {
    server_.answer_with(c.answer);
    const AssistantReply reply = ask("بازگردانی");
    EXPECT_EQ(reply.source, c.source) << c.name;
    EXPECT_EQ(reply.notice, c.notice) << c.name;
    EXPECT_EQ(reply.message, c.message.empty() ? offline("بازگردانی") : c.message) << c.name;
    EXPECT_TRUE(reply.actions.empty()) << c.name;
  }
  // One request for each case: a failed answer is not tried again.
  EXPECT_EQ(server_.requests().size(), std::size(cases));
}

// A reply nested 100,000 levels deep, read on a small stack so a recursion
// over it overflows at once: the body reads as not JSON, the content as an
// unreadable reply.
TEST_F(AssistantAskTest, AReplyNestedTooDeepIsNotUsed) {
  configure(server_.base_url());
  // Brackets in balance, 200,000 characters in all, so the text is well formed and its depth is
  // the only thing wrong with it.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  // The first case has a usable content beside the deep member, so the body must be refused as a
  // whole. In the second the brackets sit inside a string: the body parses, and the depth is met
  // only when the content itself is read, hence source "model".
  const AnswerCase cases[] = {
      {"body", CannedAnswer::json(R"({"choices":[{"message":{"content":"x"}}],"extra":)" + deep + "}"), "local",
       k_empty, ""},
      {"content", CannedAnswer::json(model_answer(json_string(R"({"message":"m","actions":)" + deep + "}"))), "model",
       std::nullopt, "پاسخ مدل قابل خواندن نبود."},
  };
  for (const AnswerCase& c : cases) {
    server_.answer_with(c.answer);
    // Declared outside the lambda, because the question runs on the small stack and the checks run
    // after it has ended.
    AssistantReply reply;
    ASSERT_TRUE(tarvex::testing::run_on_small_stack([&] { reply = ask("بازگردانی"); }));
    EXPECT_EQ(reply.source, c.source) << c.name;
    EXPECT_EQ(reply.notice, c.notice) << c.name;
    EXPECT_EQ(reply.message, c.message.empty() ? offline("بازگردانی") : c.message) << c.name;
    EXPECT_TRUE(reply.actions.empty()) << c.name;
  }
}

TEST_F(AssistantAskTest, ARedirectIsNotFollowed) {
  // A second server stands at the redirect's target. Its connection count shows that the client
  // did not even open a connection there, which a count of requests alone would not tell.
  RecordingServer elsewhere;
  configure(server_.base_url());
  server_.answer_with(CannedAnswer::status(302, "Found", "", "Location: " + elsewhere.base_url() + "/chat/completions\r\n"));
  const AssistantReply reply = ask("سلام");
  EXPECT_EQ(reply.source, "local");
  EXPECT_EQ(reply.notice, code_notice("۳۰۲"));
  EXPECT_EQ(elsewhere.connections(), 0u);
}

TEST_F(AssistantAskTest, WithoutAKeyNothingIsSent) {
  (void)configure_assistant(protection(), server_.base_url(), "gpt-4o-mini", "");
  // The server is up and its address is valid, so the missing key is the only reason for the local
  // answer. Nothing failed, hence no notice.
  const AssistantReply reply = ask("RGB چه کاری می‌کند؟");
  EXPECT_EQ(reply.source, "local");
  EXPECT_EQ(reply.notice, std::nullopt);
  EXPECT_EQ(reply.message, offline("RGB چه کاری می‌کند؟"));
  EXPECT_EQ(server_.connections(), 0u);
}

// Read as the defaults, an assistant.json that cannot be read showed an
// assistant never set up and answered offline with no word of why.
TEST_F(AssistantAskTest, SettingsThatCannotBeReadAreAnsweredAsTheReadsErrorAndNothingIsSent) {
  configure(server_.base_url());
  // Held until the end of the test, so both the direct load and the question meet the unreadable
  // file. It is taken after configure, which has to write the file first.
  const tarvex::testing::HeldFile held(file("assistant.json"), tarvex::testing::HeldFile::Against::reads);
  const Result<AssistantSettings> settings = load_assistant_settings(protection());
  ASSERT_FALSE(settings.ok());
  EXPECT_TRUE(settings.error().starts_with("assistant.json could not be read: ")) << settings.error();
  const Result<AssistantReply> reply = assistant_ask(context_, protection(), [this] { return client_.get(); }, "?");
  ASSERT_FALSE(reply.ok());
  // The error must come through word for word, with nothing added by assistant_ask.
  EXPECT_EQ(reply.error(), settings.error());
  EXPECT_EQ(server_.connections(), 0u);
}

TEST_F(AssistantAskTest, NoAnswerWithinTheLimitOrNoServerGiveTheConnectionNotice) {
  configure(server_.base_url());
  server_.answer_with(CannedAnswer::silent());
  // A short limit of 800 ms replaces the fixture's five seconds, so the silent server costs the
  // test little time.
  client_ = make_http_client(std::chrono::milliseconds(800));
  const auto started = std::chrono::steady_clock::now();
  const AssistantReply reply = ask("سلام");
  // The bound is far above the 800 ms limit, so a slow test machine does not fail it, yet a
  // request without any limit would.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(reply.source, "local");
  EXPECT_EQ(reply.notice, k_no_connection);
  // The request did arrive, so the notice comes from the missing answer and not from a failed
  // connection.
  EXPECT_EQ(server_.requests().size(), 1u);

  // A port nobody listens on.
  std::uint16_t closed = 0;
  {
    // The server picks a port and is destroyed at the end of the block, before the question is
    // asked, so the number belongs to a port that was just released.
    RecordingServer gone;
    closed = gone.port();
  }
  (void)configure_assistant(protection(), "http://127.0.0.1:" + std::to_string(closed) + "/v1", "", "");
  // The key was passed as empty above, yet a notice is expected. An assistant without a key
  // answers with none, so this also shows that the stored key was kept.
  EXPECT_EQ(ask("سلام").notice, k_no_connection);
}

TEST_F(AssistantAskTest, TheQuestionIsCutToSixHundredCharacters) {
  configure(server_.base_url());
  server_.answer_with(CannedAnswer::status(503, "Unavailable"));
  // The size is in bytes: the word takes 10 and each added pair of blank and letter takes 3, so
  // 664 pairs give 2002 bytes, or 1333 characters, well past the cut.
  std::string long_question = "تایمر";
  while (long_question.size() < 2000) long_question += " س";
  const AssistantReply reply = ask(long_question);
  const std::string clipped = engine::clip_question(long_question);
  ASSERT_EQ(server_.requests().size(), 1u);
  // Dropping the first character removes the opening quote, since the phrase stands inside a
  // longer string. The closing quote stays, so a match proves that the question ends exactly at
  // the cut.
  EXPECT_NE(server_.requests()[0].body.find(json_string("پرسش کاربر: " + clipped).substr(1)), std::string::npos);
  // Three more bytes are one more blank and letter, so the search text holds only whole
  // characters. Finding it would mean that the question was sent longer than the cut.
  EXPECT_EQ(server_.requests()[0].body.find(long_question.substr(0, clipped.size() + 3)), std::string::npos);
  // The offline answer is built from the cut question too, not from the full one.
  EXPECT_EQ(reply.message, offline(clipped));
}

// After configure, ask and forget no file of the data or log folder, nor the
// simulated machine, holds the key's bytes; no status answer does either.
TEST_F(AssistantAskTest, TheKeyIsInNoFileAndNoAnswer) {
  configure(server_.base_url());
  server_.answer_with(CannedAnswer::status(401, "Unauthorized"));
  // Collects the status from both sources, the one that configure returns and the one made from
  // loaded settings, for the search at the end.
  const std::string statuses = json::write_compact(assistant_status_json(*configure_assistant(protection(), "", "", ""))) +
                               json::write_compact(assistant_status_json(assistant_status_of(load_assistant_settings(protection()).value())));
  const AssistantReply reply = ask("error");
  EXPECT_EQ(reply.notice, code_notice("۴۰۱"));
  // Returns the number of files it looked at, so the caller can tell a clean result from an empty
  // folder.
  const auto search = [&] {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
      if (!entry.is_regular_file()) continue;
      ++files;
      // Looks for the part after the key's prefix, so a copy stored without the prefix is found as
      // well.
      EXPECT_EQ(tarvex::testing::read_file(entry.path()).find("5d1f0c7e9a2b4c6d8e0f"), std::string::npos) << entry.path();
    }
    EXPECT_EQ(host_.to_json().find("5d1f0c7e9a2b4c6d8e0f"), std::string::npos);
    return files;
  };
  EXPECT_GE(search(), 1u);  // assistant.json at least
  const std::string forgotten = json::write_compact(assistant_status_json(forget_assistant(protection()).value()));
  (void)search();
  // Here the prefix alone is sought, so even the first few characters of the key shown in a status
  // would fail.
  EXPECT_EQ((statuses + forgotten).find("sk-"), std::string::npos);
  // Forgetting also drops the test server's address: the status shows the default one again.
  EXPECT_EQ(forgotten, R"({"configured":false,"model":"gpt-4o-mini","baseUrl":"https://api.openai.com/v1"})");
}

}  // namespace
}  // namespace tarvex::app
