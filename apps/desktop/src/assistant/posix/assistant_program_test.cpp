// The assistant of the built Linux program, asked over its loopback server,
// against a recording chat service on 127.0.0.1.
#include <signal.h>

#include <chrono>
#include <future>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "apps/desktop/src/test_support/program_process.hpp"
#include "apps/desktop/src/test_support/recording_server.hpp"
#include "engine/assistant/assistant_texts.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/test_support/json_shapes.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::app {
namespace {

using testing::CannedAnswer;
using testing::Page;
using testing::ProgramProcess;
using testing::RecordingServer;

// A well-formed reply whose message content is `content`.
std::string reply_with_content(const std::string& content) {
  return R"({"choices":[{"message":{"content":)" + json::write_compact(json::Json(content)) + "}}]}";
}

// A reply at the body cap whose content is a large member under 63 levels of
// objects, each closed by 208 more members. Escaping adds the same number of
// bytes to the content whatever its size.
std::string large_member_content_at_the_cap() {
  constexpr std::size_t cap = tarvex::testing::k_json_shape_bytes;
  const std::string content = tarvex::testing::large_member_json(cap);
  const std::size_t added = reply_with_content(content).size() - content.size();
  return reply_with_content(tarvex::testing::large_member_json(cap - added));
}

// Replies at the body cap shaped against their reader, asked in turn of one
// program. A read quadratic in the reply's objects spends minutes on the
// empty choices in a release build and over an hour in a debug one; one that
// copies the large member each time an object around it grows spends about
// a minute of a debug build on each of the others, more under the sanitizers
// (the content is read once it is taken from the body); a linear one
// milliseconds. A question takes about 2 s alone under the sanitizers and
// 15 s beside every other test of a busy machine; the limit leaves a slower
// one far more than that.
TEST(AssistantProgram, RepliesShapedAgainstTheirReaderAtTheCapGetAnAnswerWithinSeconds) {
  constexpr std::chrono::seconds k_limit{120};
  const struct {
    const char* shape;
    std::string body;
    const char* source;
    const char* message;  // nullptr: the local answer, whatever its text
    json::Json notice;
  } replies[] = {
      {"many empty choices",
       tarvex::testing::repeated_json(tarvex::testing::k_json_shape_bytes, R"({"choices":[)", "{}", "]}"), "local",
       nullptr, engine::assistant_texts::notice_empty},
      {"a large member then siblings, as the body", tarvex::testing::large_member_json(), "local", nullptr,
       engine::assistant_texts::notice_empty},
      {"a large member then siblings, as the content", large_member_content_at_the_cap(), "model",
       engine::assistant_texts::reply_unreadable, nullptr},
  };
  RecordingServer service;
  tarvex::testing::TempDir data;
  ProgramProcess program(data.path());
  Page page;
  ASSERT_TRUE(shell::testing::parse_start_url(program.first_line(), page.port, page.token));
  const json::Json settings = {{"baseUrl", service.base_url()}, {"model", "m"}, {"apiKey", "sk-test-1"}};
  ASSERT_EQ(page.call("assistant_configure", json::write_compact(settings)).status, 200);

  for (const auto& reply : replies) {
    SCOPED_TRACE(reply.shape);
    ASSERT_LE(reply.body.size(), tarvex::testing::k_json_shape_bytes);
    service.answer_with(CannedAnswer::json(reply.body));
    std::future<shell::testing::HttpReply> asked =
        std::async(std::launch::async, [&page] { return page.call("assistant_ask", R"({"message":"تایمر"})"); });
    const bool answered = asked.wait_for(k_limit) == std::future_status::ready;
    // Ending the program ends the call the future waits for.
    if (!answered) program.stop(SIGKILL);
    ASSERT_TRUE(answered) << "assistant_ask took more than " << k_limit.count() << " s";
    const shell::testing::HttpReply answer_reply = asked.get();
    ASSERT_EQ(answer_reply.status, 200) << answer_reply.body;
    const std::optional<json::Json> answer = json::parse_document(answer_reply.body);
    ASSERT_TRUE(answer && answer->is_object()) << answer_reply.body;
    EXPECT_EQ(answer->value("source", json::Json()), reply.source);
    EXPECT_EQ(answer->value("notice", json::Json()), reply.notice);
    const json::Json message = answer->value("message", json::Json());
    EXPECT_TRUE(message.is_string());
    if (reply.message) {
      EXPECT_EQ(message, reply.message);
    }
  }
  EXPECT_EQ(service.requests().size(), std::size(replies));
  EXPECT_EQ(program.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace tarvex::app
