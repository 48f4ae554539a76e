#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex::app {

// A chat-completions service address, parsed once so that the host the key
// check compares is the host the client connects to.
struct ServiceUrl {
  bool https = true;
  std::string host;  // ASCII lower-cased; an IPv6 address keeps its brackets
  std::uint16_t port = 443;
  std::string target;  // path and query, "/" when empty; never a fragment
};

// The host of an address (the trimmed text must start "https://" or
// "http://" in lower case; no "@" in the authority; port cut off), ASCII
// lower-cased; nothing when there is none.
std::optional<std::string> url_host(std::string_view address);

// A usable service address: the host as url_host gives it, made of ASCII
// letters, digits and "-._~" (or a bracketed IPv6 address), a port of 1 to
// 65535 (empty: the scheme's), no white space, control character or
// backslash anywhere, no fragment, and plain http only to a loopback host.
// Bytes above ASCII in the path are percent-encoded.
std::optional<ServiceUrl> parse_service_url(std::string_view address);

// Why parse_service_url refuses an address: plain http to a host that is not
// loopback, or no usable address at all.
enum class ServiceUrlRefusal { not_a_service_url, plain_http_elsewhere };

// Nothing when parse_service_url takes the address.
std::optional<ServiceUrlRefusal> service_url_refusal(std::string_view address);

// 127.0.0.0/8 in dotted decimal without leading zeros, "[::1]" or
// "localhost": the spellings every client takes for an address, not a name.
bool is_loopback_host(std::string_view host);

// The address as the client sends it: scheme, host, port and target.
std::string url_text(const ServiceUrl& url);

}  // namespace tarvex::app
