// The assistant of the built Linux program, asked over its loopback server,
// against a recording chat service on 127.0.0.1.
#include <signal.h>

#include <chrono>
#include <future>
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

// A reply at the body cap made of empty choices: a read quadratic in the
// reply's objects spends minutes on it in a release build and over an hour in
// a debug one, a linear one milliseconds. The whole question takes about 2 s
// alone under the sanitizers and 15 s beside every other test of a busy
// machine; the limit leaves a slower one far more than that.
TEST(AssistantProgram, AReplyOfManyEmptyChoicesAtTheCapGetsTheLocalAnswerWithinSeconds) {
  constexpr std::chrono::seconds k_limit{120};
  RecordingServer service;
  service.answer_with(CannedAnswer::json(
      tarvex::testing::repeated_json(tarvex::testing::k_json_shape_bytes, R"({"choices":[)", "{}", "]}")));
  tarvex::testing::TempDir data;
  ProgramProcess program(data.path());
  Page page;
  ASSERT_TRUE(shell::testing::parse_start_url(program.first_line(), page.port, page.token));
  const json::Json settings = {{"baseUrl", service.base_url()}, {"model", "m"}, {"apiKey", "sk-test-1"}};
  ASSERT_EQ(page.call("assistant_configure", json::write_compact(settings)).status, 200);

  std::future<shell::testing::HttpReply> asked =
      std::async(std::launch::async, [&page] { return page.call("assistant_ask", R"({"message":"تایمر"})"); });
  const bool answered = asked.wait_for(k_limit) == std::future_status::ready;
  // Ending the program ends the call the future waits for.
  if (!answered) program.stop(SIGKILL);
  ASSERT_TRUE(answered) << "assistant_ask took more than " << k_limit.count() << " s";
  const shell::testing::HttpReply reply = asked.get();
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::optional<json::Json> answer = json::parse_document(reply.body);
  ASSERT_TRUE(answer && answer->is_object()) << reply.body;
  EXPECT_EQ(answer->value("source", json::Json()), "local");
  EXPECT_EQ(answer->value("notice", json::Json()), engine::assistant_texts::notice_empty);
  EXPECT_TRUE(answer->value("message", json::Json()).is_string());
  EXPECT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(program.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace tarvex::app
