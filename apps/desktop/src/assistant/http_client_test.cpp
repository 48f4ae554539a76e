#include "apps/desktop/src/assistant/http_client.hpp"

#include <atomic>
#include <future>

#include <gtest/gtest.h>

#include "apps/desktop/src/test_support/recording_server.hpp"
#include "apps/desktop/src/test_support/scoped_proxy.hpp"
#include "engine/test_support/eventually.hpp"

namespace tarvex::app {
namespace {

using testing::CannedAnswer;
using testing::RecordingServer;

Result<HttpResponse> post_to(HttpClient& client, const std::string& address) {
  const std::optional<ServiceUrl> url = parse_service_url(address);
  EXPECT_TRUE(url) << address;
  if (!url) return Error{"no address"};
  return client.post({*url, {{"Authorization", "Bearer sk-proxy-test"}, {"Content-Type", "application/json"}}, "{}", {}});
}

// Far above the limit the cases are given; only a hang would reach it.
constexpr auto k_hang_guard = std::chrono::seconds(20);

struct StallCase {
  const char* name;
  bool https;
  CannedAnswer answer;
  bool head_arrives;  // else the request ends with the time-out
};

// Each server holds its answer back far longer than the limit: the limit
// counts from the start of the request, not afresh at each step.
TEST(HttpClient, TheTimeLimitCoversTheWholeRequest) {
  // About 3.5 s for the whole head, at a pace no step's own limit catches.
  const std::string head_bytes = "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(20, 'a') + "\r\nContent-Length: 2\r\n\r\n{}";
  const StallCase cases[] = {
      {"a handshake never answered", true, CannedAnswer::silent(), false},
      {"a head sent a byte at a time", false, CannedAnswer::trickled(head_bytes, std::chrono::milliseconds(50)), false},
      {"a head, then a stalled body", false,
       CannedAnswer::stalled("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"choices\":"), true},
  };
  for (const StallCase& c : cases) {
    RecordingServer server;
    server.answer_with(c.answer);
    const std::unique_ptr<HttpClient> client = make_http_client(std::chrono::milliseconds(700));
    ASSERT_TRUE(client);
    const std::string address = (c.https ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(server.port()) + "/v1";
    const auto started = std::chrono::steady_clock::now();
    const Result<HttpResponse> response = post_to(*client, address);
    EXPECT_LT(std::chrono::steady_clock::now() - started, k_hang_guard) << c.name;
    EXPECT_EQ(server.connections(), 1u) << c.name;
    if (c.head_arrives) {
      ASSERT_TRUE(response.ok()) << c.name << ": " << response.error();
      EXPECT_EQ(response->status, 200) << c.name;
      EXPECT_EQ(response->body, std::nullopt) << c.name;
    } else {
      ASSERT_FALSE(response.ok()) << c.name;
      EXPECT_EQ(response.error(), k_request_timed_out) << c.name;
    }
  }
}

// Each server holds its answer back far longer than the test waits: a
// cancelled request ends within about a second wherever it is.
TEST(HttpClient, ACancelledRequestEndsSoonWhateverStepItWaitsIn) {
  const StallCase cases[] = {
      {"a handshake never answered", true, CannedAnswer::silent(), false},
      {"a request never answered", false, CannedAnswer::silent(), false},
      {"a head, then a stalled body", false,
       CannedAnswer::stalled("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"choices\":"), true},
  };
  for (const StallCase& c : cases) {
    RecordingServer server;
    server.answer_with(c.answer);
    // Far above the time a cancellation takes: a request that ignores it
    // ends with the time-out instead.
    const std::unique_ptr<HttpClient> client = make_http_client(std::chrono::seconds(10));
    ASSERT_TRUE(client);
    const std::string address = (c.https ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(server.port()) + "/v1";
    const std::optional<ServiceUrl> url = parse_service_url(address);
    ASSERT_TRUE(url) << address;
    std::atomic<bool> cancel{false};
    HttpRequest request{*url, {{"Content-Type", "application/json"}}, "{}", [&cancel] { return cancel.load(); }};
    std::future<Result<HttpResponse>> asked =
        std::async(std::launch::async, [&client, &request] { return client->post(request); });
    EXPECT_TRUE(tarvex::testing::eventually([&] { return server.connections() == 1; })) << c.name;
    cancel.store(true);
    ASSERT_EQ(asked.wait_for(k_hang_guard), std::future_status::ready) << c.name;
    const Result<HttpResponse> response = asked.get();
    // On a loaded machine the cancellation can come before the client has
    // read the head: then the request ends cancelled, as any other.
    if (c.head_arrives && response.ok()) {
      EXPECT_EQ(response->status, 200) << c.name;
      EXPECT_EQ(response->body, std::nullopt) << c.name;
    } else {
      ASSERT_FALSE(response.ok()) << c.name;
      EXPECT_EQ(response.error(), k_request_cancelled) << c.name;
    }
  }
}

// The proxy a user may have set must not see a request to this machine,
// nor the key in it; other services still go through it.
TEST(HttpClient, ALoopbackServiceIsReachedDirectlyWhateverTheProxySettings) {
  RecordingServer service;
  RecordingServer proxy;
  proxy.answer_with(CannedAnswer::status(502, "Bad Gateway"));
  const testing::ScopedDefaultProxy by_proxy("127.0.0.1:" + std::to_string(proxy.port()));
  ASSERT_TRUE(by_proxy.ok());
  const std::unique_ptr<HttpClient> client = make_http_client(std::chrono::seconds(3));
  ASSERT_TRUE(client);
  for (const std::string& host : {std::string("127.0.0.1"), std::string("localhost")}) {
    const Result<HttpResponse> response = post_to(*client, "http://" + host + ":" + std::to_string(service.port()) + "/v1");
    ASSERT_TRUE(response.ok()) << host << ": " << response.error();
    EXPECT_EQ(response->status, 200) << host;
  }
  EXPECT_EQ(service.requests().size(), 2u);
  EXPECT_EQ(proxy.connections(), 0u);

  // Another service goes through the proxy (which answers nothing useful).
  (void)post_to(*client, "https://192.0.2.7/v1");
  EXPECT_EQ(proxy.connections(), 1u);
}

}  // namespace
}  // namespace tarvex::app
