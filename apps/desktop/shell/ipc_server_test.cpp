/*
 * Tests the server through HTTP requests to its port, and the token and decoding helpers by direct
 * calls. The fixture makes a new token and server for each of its tests and records in `calls_`
 * what reaches the sink, so a test can check both the reply and whether a command got through. The
 * port test builds its servers through `server_on` instead, because it needs several at once and
 * chooses their preferred ports.
 */
#include "apps/desktop/shell/ipc_server.hpp"

#include <atomic>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "apps/desktop/shell/test_support/http_client.hpp"

namespace tarvex::shell {

// Declared outside the unnamed namespace to keep external linkage, so that it names the function
// another source file defines.
AssetTable test_site_assets();

namespace {

using testing::http_request;
using testing::HttpRequest;
using testing::ipc_call;

struct ReceivedCall {
  std::string command;
  std::string body;
};

// A server whose sink records each call and answers it as the test says.
class IpcServerTest : public ::testing::Test {
 protected:
  // The sink runs on the server's thread while the test body runs on its own, so the recorded
  // calls are shared under `calls_lock_`. A call is recorded before it is answered, so a test that
  // has its reply will find the call in the list.
  void SetUp() override {
    Result<std::string> made = make_ipc_token();
    ASSERT_TRUE(made.ok());
    token_ = *made;
    auto server = IpcServer::start(test_site_assets(), token_, [this](std::string command, std::string body,
                                                                      Responder responder) {
      {
        std::lock_guard lock(calls_lock_);
        calls_.push_back({command, body});
      }
      // The command name chooses the outcome: `reject_me` gives status 400, `drop_me` lets the
      // responder be destroyed at the end of the lambda, and other commands get their own body
      // back, which therefore has to be valid JSON.
      if (command == "reject_me") {
        responder.reject("refused: " + body);
      } else if (command == "drop_me") {
        // The responder goes away unanswered.
      } else {
        responder.resolve(Json::parse(body));
      }
    });
    ASSERT_TRUE(server.ok()) << server.error();
    server_ = std::move(*server);
    port_ = server_->port();
  }

  std::vector<ReceivedCall> calls() {
    std::lock_guard lock(calls_lock_);
    return calls_;
  }

  std::string token_;
  std::unique_ptr<IpcServer> server_;
  unsigned short port_ = 0;
  std::mutex calls_lock_;
  std::vector<ReceivedCall> calls_;
};

// `served` is the table entry whose stored bytes the reply must match. `/about` finds
// `/about.html`, while an unknown path such as `/assets/missing.js` gets `/index.html` with status
// 200 and not 404; the path with `..` ends there too.
TEST_F(IpcServerTest, ServesAssetsCompressedWithTheirTypesAndFallsBackToTheEntryDocument) {
  const struct {
    const char* target;
    const char* type;
    const char* served;
  } cases[] = {
      {"/", "text/html", "/index.html"},
      {"/assets/site.css", "text/css", "/assets/site.css"},
      {"/assets/site.js", "text/javascript", "/assets/site.js"},
      {"/brand/mark.png", "image/png", "/brand/mark.png"},
      {"/assets/font-latin-400.woff2", "application/font-woff", "/assets/font-latin-400.woff2"},
      {"/about", "text/html", "/about.html"},
      {"/assets/missing.js", "text/html", "/index.html"},
      {"/../../etc/passwd", "text/html", "/index.html"},
  };
  for (const auto& row : cases) {
    HttpRequest request;
    request.target = row.target;
    const auto reply = http_request(port_, request);
    ASSERT_EQ(reply.status, 200) << row.target;
    EXPECT_EQ(reply.headers.at("content-type"), row.type) << row.target;
    EXPECT_EQ(reply.headers.at("content-encoding"), "br") << row.target;
    const Asset* asset = find_asset(test_site_assets(), row.served);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(reply.body, std::string(reinterpret_cast<const char*>(asset->brotli.data()), asset->brotli.size()))
        << row.target;
  }
  HttpRequest head;
  head.method = "HEAD";
  const auto reply = http_request(port_, head);
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.body.empty());
}

// The rows depend on the server's order of checks: Host, then Origin, then token, then method.
// That is why a GET without a token and an OPTIONS preflight expect 403, though both methods would
// otherwise give 405.
TEST_F(IpcServerTest, RefusesForeignHostsAndCallsWithoutTheTokenBeforeAnyCommand) {
  const std::string own_host = "127.0.0.1:" + std::to_string(port_);
  // The 63-character prefix and the 65-character token fail on length alone; the wrong token has
  // the right length and reaches the comparison of characters.
  const struct {
    const char* what;
    std::optional<std::string> host;
    std::optional<std::string> token;
    std::string target;
    std::string method;
    std::optional<std::string> origin = std::nullopt;
  } cases[] = {
      {"call without token", std::nullopt, std::nullopt, "/ipc/echo", "POST"},
      {"call with an empty token", std::nullopt, "", "/ipc/echo", "POST"},
      {"call with a wrong token", std::nullopt, std::string(64, '0'), "/ipc/echo", "POST"},
      {"call with a token prefix", std::nullopt, token_.substr(0, 63), "/ipc/echo", "POST"},
      {"call with a longer token", std::nullopt, token_ + "0", "/ipc/echo", "POST"},
      {"call with a foreign host", "localhost:" + std::to_string(port_), token_, "/ipc/echo", "POST"},
      {"call with another port", "127.0.0.1:1", token_, "/ipc/echo", "POST"},
      {"call with no host", "", token_, "/ipc/echo", "POST"},
      {"call with the host without its port", "127.0.0.1", token_, "/ipc/echo", "POST"},
      {"call with the host and a trailing dot", own_host + ".", token_, "/ipc/echo", "POST"},
      {"GET of a call without token", std::nullopt, std::nullopt, "/ipc/echo", "GET"},
      {"asset with a foreign host", "evil.example", std::nullopt, "/", "GET"},
      {"asset with a rebinding host", "evil.example:" + std::to_string(port_), std::nullopt, "/index.html", "GET"},
      {"asset with no host", "", std::nullopt, "/", "GET"},
      {"call from a foreign page", std::nullopt, token_, "/ipc/echo", "POST", "http://evil.example"},
      {"call from a page on another port", std::nullopt, token_, "/ipc/echo", "POST", "http://127.0.0.1:1"},
      {"call from an opaque origin", std::nullopt, token_, "/ipc/echo", "POST", "null"},
      {"call from the own address over https", std::nullopt, token_, "/ipc/echo", "POST", "https://" + own_host},
      {"preflight of a foreign page", std::nullopt, std::nullopt, "/ipc/echo", "OPTIONS", "http://evil.example"},
      {"preflight of a foreign page with the token", std::nullopt, token_, "/ipc/echo", "OPTIONS",
       "http://evil.example"},
  };
  for (const auto& row : cases) {
    HttpRequest request;
    request.method = row.method;
    request.target = row.target;
    request.host = row.host;
    if (row.token) request.headers[k_token_header] = *row.token;
    if (row.origin) request.headers["Origin"] = *row.origin;
    request.body = "{}";
    const auto reply = http_request(port_, request);
    EXPECT_EQ(reply.status, 403) << row.what;
    // Without this header a browser does not let a page of another origin read the reply, and a
    // preflight fails.
    EXPECT_EQ(reply.headers.count("access-control-allow-origin"), 0u) << row.what;
  }
  EXPECT_TRUE(calls().empty());
}

// The number of recorded calls is followed throughout: the three commands make 3, the GET stops at
// 405 and adds none, and the call that names the page's own origin makes 4.
TEST_F(IpcServerTest, CarriesCallsWithTheirNameAndBodyAndAnswers) {
  const auto answered = ipc_call(port_, token_, "plugin:app|version", R"({"a":[1,"ب"]})");
  EXPECT_EQ(answered.status, 200);
  EXPECT_EQ(answered.headers.at("content-type"), "application/json");
  EXPECT_EQ(Json::parse(answered.body), Json::parse(R"({"a":[1,"ب"]})"));

  const auto rejected = ipc_call(port_, token_, "reject_me", "{}");
  EXPECT_EQ(rejected.status, 400);
  EXPECT_EQ(Json::parse(rejected.body), "refused: {}");

  const auto dropped = ipc_call(port_, token_, "drop_me", "{}");
  EXPECT_EQ(dropped.status, 400);
  // An abandoned call is still answered, when its responder is destroyed, so the client is not
  // left waiting.
  EXPECT_EQ(Json::parse(dropped.body), "command drop_me ended without an answer");

  const auto calls_seen = calls();
  ASSERT_EQ(calls_seen.size(), 3u);
  EXPECT_EQ(calls_seen[0].command, "plugin:app|version");
  EXPECT_EQ(calls_seen[0].body, R"({"a":[1,"ب"]})");

  HttpRequest get;
  get.target = "/ipc/echo";
  get.headers[k_token_header] = token_;
  EXPECT_EQ(http_request(port_, get).status, 405);
  EXPECT_EQ(calls().size(), 3u);

  // The page itself names its own origin on every fetch.
  HttpRequest own_page;
  own_page.method = "POST";
  own_page.target = "/ipc/echo";
  own_page.headers[k_token_header] = token_;
  own_page.headers["Origin"] = "http://127.0.0.1:" + std::to_string(port_);
  own_page.body = R"({"b":2})";
  EXPECT_EQ(http_request(port_, own_page).status, 200);
  EXPECT_EQ(calls().size(), 4u);
}

// Binds a server with the given preferred port and answers its port.
std::unique_ptr<IpcServer> server_on(std::optional<unsigned short> preferred) {
  auto server = IpcServer::start(test_site_assets(), std::string(64, 'a'), [](std::string, std::string, Responder) {},
                                 preferred);
  return server.ok() ? std::move(*server) : nullptr;
}

// The order matters: `first` holds the port while `beside` asks for it, which forces the fallback
// to port 0. Stopping `first` then closes its acceptor, and `again` can bind the same number while
// `beside` still runs on another.
TEST(IpcServerPort, TakesThePreferredPortAgainWhenFreeAndAnotherWhenTaken) {
  std::unique_ptr<IpcServer> first = server_on(std::nullopt);
  ASSERT_NE(first, nullptr);
  const unsigned short port = first->port();

  // Taken: a free port instead, never a failure.
  std::unique_ptr<IpcServer> beside = server_on(port);
  ASSERT_NE(beside, nullptr);
  EXPECT_NE(beside->port(), port);
  EXPECT_EQ(http_request(beside->port(), {}).status, 200);

  // Free again.
  first->stop();
  first.reset();
  std::unique_ptr<IpcServer> again = server_on(port);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->port(), port);
  EXPECT_EQ(http_request(port, {}).status, 200);
}

TEST_F(IpcServerTest, RefusesMalformedNamesAndOversizedBodies) {
  HttpRequest request;
  request.method = "POST";
  request.headers[k_token_header] = token_;
  // In turn: an empty name, a bad hex digit, a decoded NUL, and a byte that cannot occur in UTF-8.
  // The token is valid, so these requests get past the 403 checks to the name check.
  for (const char* target : {"/ipc/", "/ipc/bad%zzname", "/ipc/a%00b", "/ipc/%ff"}) {
    request.target = target;
    const auto reply = http_request(port_, request);
    EXPECT_EQ(reply.status, 400) << target;
    EXPECT_EQ(Json::parse(reply.body), "malformed command name") << target;
  }
  HttpRequest oversized;
  // Declares 5 MiB (5,242,880 bytes) against the limit of 4 MiB (4,194,304) but sends a single
  // byte of body, so the 413 has to come from the declared length without waiting for the rest.
  oversized.raw = "POST /ipc/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n" + k_token_header +
                  ": " + token_ + "\r\nContent-Length: " + std::to_string(5 * 1024 * 1024) + "\r\n\r\n[";
  EXPECT_EQ(http_request(port_, oversized).status, 413);
  EXPECT_TRUE(calls().empty());
}

TEST(IpcToken, IsSixtyFourFreshHexDigitsComparedExactly) {
  const Result<std::string> first = make_ipc_token();
  const Result<std::string> second = make_ipc_token();
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first->size(), 64u);
  EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(tokens_equal(*first, *first));
  EXPECT_FALSE(tokens_equal(*first, *second));
  // Two empty texts must not match, or a call without the header would pass on a server started
  // with an empty token.
  EXPECT_FALSE(tokens_equal("", ""));
}

// `%3A` is 3 * 16 + 10 = 58, a colon, and `%7C` is 7 * 16 + 12 = 124, a vertical bar. A plus stays
// a plus. `%C3` is valid hex but only the first byte of a two-byte character, so the UTF-8 check
// refuses it.
TEST(PercentDecode, DecodesPathSegments) {
  const struct {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"boost_set", "boost_set"},
      {"plugin%3Awindow%7Chide", "plugin:window|hide"},
      {"plugin:window|hide", "plugin:window|hide"},
      {"a+b", "a+b"},
      {"%D8%A8", "\xD8\xA8"},
      {"%", std::nullopt},
      {"%4", std::nullopt},
      {"%4g", std::nullopt},
      {"%00", std::nullopt},
      {"%C3", std::nullopt},
  };
  for (const auto& row : cases) EXPECT_EQ(percent_decode(row.in), row.out) << row.in;
}

}  // namespace
}  // namespace tarvex::shell
