/*
 * Tables of addresses pin down how an address is split, refused and written back, and which hosts
 * count as loopback. One loop walks each table and prints the failing input, so a new case needs
 * only a new row. Loopback spellings are tried twice, through the parser, where they decide
 * whether plain http is accepted, and against the host check itself.
 */
#include "apps/desktop/src/assistant/service_url.hpp"

#include <gtest/gtest.h>

namespace tarvex::app {
namespace {

TEST(UrlHost, TheHostOfAnAddress) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"https://api.example.com/v1", "api.example.com"},
      {"  http://Host.Example:8080/x?y#z ", "host.example"},
      {"https://HOST?x", "host"},
      {"https://h#frag", "h"},
      {"https://[::1]:8443/v1", "[::1]"},
      {"HTTPS://host/v1", std::nullopt},
      {"ftp://host/v1", std::nullopt},
      {"host/v1", std::nullopt},
      {"https://", std::nullopt},
      {"https:///v1", std::nullopt},
      {"https://user:pw@host/v1", std::nullopt},
      {"https://host/a@b", "host"},  // "@" after the authority is the path's
      {"https://:8080/v1", std::nullopt},
  };
  for (const auto& [address, host] : cases) EXPECT_EQ(url_host(address), host) << address;
}

TEST(ParseServiceUrl, WhatTheClientConnectsTo) {
  struct Case {
    const char* address;
    bool https;
    const char* host;
    std::uint16_t port;
    const char* target;
  };
  const Case usable[] = {
      {"https://api.example.com/v1/chat/completions", true, "api.example.com", 443, "/v1/chat/completions"},
      {"https://API.example.com:8443", true, "api.example.com", 8443, "/"},
      {"https://h:/v1", true, "h", 443, "/v1"},
      {"https://h?x=1", true, "h", 443, "/?x=1"},
      {"http://127.0.0.1:5000/v1", false, "127.0.0.1", 5000, "/v1"},
      {"http://127.255.3.4/v1", false, "127.255.3.4", 80, "/v1"},
      {"http://LOCALHOST/v1", false, "localhost", 80, "/v1"},
      {"http://[::1]:9/v1", false, "[::1]", 9, "/v1"},
      {"https://[2001:DB8::1]/v1", true, "[2001:db8::1]", 443, "/v1"},
      {"https://h/مدل", true, "h", 443, "/%D9%85%D8%AF%D9%84"},
  };
  for (const Case& c : usable) {
    const std::optional<ServiceUrl> url = parse_service_url(c.address);
    // A refusal ends the test here, since the lines below read through the optional.
    ASSERT_TRUE(url) << c.address;
    EXPECT_EQ(url->https, c.https) << c.address;
    EXPECT_EQ(url->host, c.host) << c.address;
    EXPECT_EQ(url->port, c.port) << c.address;
    EXPECT_EQ(url->target, c.target) << c.address;
  }
  // Port 65536 would wrap to 0 in sixteen bits, and the byte 0xFF never occurs in UTF-8, so it is
  // refused where the valid text above is encoded.
  const char* refused[] = {
      "http://example.com/v1",      // plain http off the loopback
      "http://128.0.0.1/v1",
      "http://127.0.0/v1",
      "http://127.0.0.1.example/v1",
      "http://127.0.0.256/v1",
      "http://127.0.0.08/v1",       // leading zeros: a name the resolver answers, not an address
      "http://127.08.0.1/v1",
      "http://0127.0.0.1/v1",
      "http://127.0.0.00/v1",
      "http://[::2]/v1",
      "https://host\\.evil/v1",
      "https://host/v1\\x",
      "https://ho st/v1",
      "https://host/v 1",
      "https://host/v1\tx",
      "https://host/\x7f",
      "https://hé.example/v1",      // hosts are ASCII (IDN names in their punycode form)
      "https://host%2eevil/v1",
      "https://host/v1#x",
      "https://[::1/v1",
      "https://[host]/v1",
      "https://host:0/v1",
      "https://host:65536/v1",
      "https://host:+1/v1",
      "https://host:80:81/v1",
      "https://user@host/v1",
      "https://host/\xff",
  };
  for (const char* address : refused) EXPECT_FALSE(parse_service_url(address)) << address;
  // The port is written even when it is the scheme's own, here 80.
  EXPECT_EQ(url_text(*parse_service_url("http://[::1]/v1?x")), "http://[::1]:80/v1?x");
}

// The proxy is skipped exactly for these hosts, so each must be one the
// client connects to without asking the name service.
TEST(IsLoopbackHost, OnlyThePlainSpellings) {
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1", true},   {"127.0.0.0", true},    {"127.255.255.255", true}, {"127.10.0.1", true},
      {"localhost", true},   {"[::1]", true},        {"127.0.0.08", false},     {"127.08.0.1", false},
      {"127.0.0.01", false}, {"0127.0.0.1", false},  {"127.000.0.1", false},    {"127.0.0.1.", false},
      {"127.0.0", false},    {"[::01]", false},      {"localhost.", false},     {"128.0.0.1", false},
  };
  for (const auto& [host, loopback] : cases) EXPECT_EQ(is_loopback_host(host), loopback) << host;
}

}  // namespace
}  // namespace tarvex::app
