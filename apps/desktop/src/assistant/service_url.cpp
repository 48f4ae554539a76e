/*
 * Reads a service address into scheme, lower-case host, port and request target, and decides
 * whether the client may call it. parse_any_scheme does the reading for both parse_service_url and
 * service_url_refusal, which then apply the same rule, plain http to loopback hosts only, so one
 * gives nothing exactly when the other names a reason. url_host is a looser reading that takes
 * just the host, and url_text joins the parts again for the client.
 */
#include "apps/desktop/src/assistant/service_url.hpp"

#include <charconv>

#include "engine/common/utf8.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::app {
namespace {

// Both views point into the address that was split, so its text must outlive this.
struct Split {
  bool https = true;
  std::string_view authority;
  std::string_view rest;  // from the first "/", "?" or "#" on
};

std::optional<Split> split_address(std::string_view address) {
  const std::string_view text = engine::trim_white_space(address);
  Split split;
  std::string_view after;
  if (text.starts_with("https://")) {
    after = text.substr(8);
  } else if (text.starts_with("http://")) {
    split.https = false;
    after = text.substr(7);
  } else {
    return std::nullopt;
  }
  const std::size_t end = after.find_first_of("/?#");
  split.authority = after.substr(0, end);
  split.rest = end == std::string_view::npos ? std::string_view() : after.substr(end);
  if (split.authority.empty() || split.authority.find('@') != std::string_view::npos) return std::nullopt;
  return split;
}

// The host part of an authority and what follows it (":port" or nothing).
std::pair<std::string_view, std::string_view> host_and_port(std::string_view authority) {
  // An IPv6 host has colons of its own, so its end is the bracket: "[::1]:8080" gives "[::1]" and
  // ":8080". Without a closing bracket the whole text counts as the host, which is_ipv6_literal
  // refuses.
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return {authority, {}};
    return {authority.substr(0, close + 1), authority.substr(close + 1)};
  }
  const std::size_t colon = authority.find(':');
  if (colon == std::string_view::npos) return {authority, {}};
  return {authority.substr(0, colon), authority.substr(colon)};
}

// '%' is left out, so a host cannot hold escapes that a client would decode into another name.
bool is_host_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Looks at the characters and asks for at least one colon, but does not check the grouping.
// "[::1]" passes; "[1.2]" does not, and neither does a zone after '%'.
bool is_ipv6_literal(std::string_view host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  for (const char c : host.substr(1, host.size() - 2)) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != ':' && c != '.') return false;
  }
  return host.find(':') != std::string_view::npos;
}

bool is_valid_host(std::string_view host) {
  if (host.starts_with('[')) return is_ipv6_literal(host);
  if (host.empty()) return false;
  for (const char c : host) {
    if (!is_host_byte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Nothing in the address may change what the client reads out of it.
bool has_unsafe_byte(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Covers the space, control characters such as line breaks, and the backslash, which some URL
    // readers take for a slash.
    if (byte <= 0x20 || byte == 0x7F || c == '\\') return true;
  }
  return !is_valid_utf8(text);
}

std::optional<std::uint16_t> port_of(std::string_view port_part, bool https) {
  if (port_part.empty() || port_part == ":") return https ? 443 : 80;
  const std::string_view digits = port_part.substr(1);
  unsigned value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number must use up all the digits, so "80a" is refused because reading stops at the 'a'.
  // Values too large for unsigned come back as an error; 0 and anything above 65535 are refused
  // here.
  if (error != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// Bytes above ASCII go out percent-encoded; everything else as written.
std::string encoded_target(std::string_view rest) {
  static constexpr char digits[] = "0123456789ABCDEF";
  // A request target needs a path, so an empty rest becomes "/" and "?a=1" becomes "/?a=1".
  std::string target = rest.empty() || rest.front() == '?' ? "/" : "";
  for (const char c : rest) {
    const auto byte = static_cast<unsigned char>(c);
    // '%' is ASCII and passes unchanged, so escapes already in the address are not encoded twice.
    // An "é" in UTF-8 goes out as "%C3%A9".
    if (byte < 0x80) {
      target += c;
    } else {
      target += '%';
      target += digits[byte >> 4];
      target += digits[byte & 0xF];
    }
  }
  return target;
}

// Plain decimal only: curl and WinHTTP read "08" or "010" as no address at
// all but as a name to look up, so such a part never makes a loopback host.
bool is_octet(std::string_view text) {
  // At most three digits and no leading zero: "0" and "127" pass, "00" and "010" do not.
  if (text.empty() || text.size() > 3 || (text.size() > 1 && text.front() == '0')) return false;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value <= 255;
}

// The address as parse_service_url reads it, plain http to any host.
std::optional<ServiceUrl> parse_any_scheme(std::string_view address) {
  const std::string_view text = engine::trim_white_space(address);
  // Checked after trimming, so white space around a pasted address does no harm while a space
  // inside refuses it.
  if (has_unsafe_byte(text)) return std::nullopt;
  const std::optional<Split> split = split_address(text);
  // A fragment is not part of what HTTP sends to a server, so an address with one is refused
  // rather than cut short.
  if (!split || split->rest.find('#') != std::string_view::npos) return std::nullopt;
  const auto [host, port_part] = host_and_port(split->authority);
  if (!is_valid_host(host)) return std::nullopt;
  const std::optional<std::uint16_t> port = port_of(port_part, split->https);
  if (!port) return std::nullopt;
  // The lower-case host is what is_loopback_host expects, as it compares with "localhost" exactly.
  return ServiceUrl{split->https, ascii_lower(host), *port, encoded_target(split->rest)};
}

}  // namespace

// Checks neither the host's characters, the port nor the plain http rule, so it can name a host
// for an address that parse_service_url refuses, such as one with port 0.
std::optional<std::string> url_host(std::string_view address) {
  const std::optional<Split> split = split_address(address);
  if (!split) return std::nullopt;
  const std::string_view host = host_and_port(split->authority).first;
  if (host.empty()) return std::nullopt;
  return ascii_lower(host);
}

std::optional<ServiceUrl> parse_service_url(std::string_view address) {
  std::optional<ServiceUrl> url = parse_any_scheme(address);
  if (url && !url->https && !is_loopback_host(url->host)) return std::nullopt;
  return url;
}

std::optional<ServiceUrlRefusal> service_url_refusal(std::string_view address) {
  const std::optional<ServiceUrl> url = parse_any_scheme(address);
  if (!url) return ServiceUrlRefusal::not_a_service_url;
  if (!url->https && !is_loopback_host(url->host)) return ServiceUrlRefusal::plain_http_elsewhere;
  return std::nullopt;
}

bool is_loopback_host(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  std::size_t parts = 0;
  std::size_t at = 0;
  while (true) {
    const std::size_t dot = host.find('.', at);
    const std::string_view part = host.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
    if (!is_octet(part) || (parts == 0 && part != "127")) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    at = dot + 1;
  }
  return parts == 4;
}

std::string url_text(const ServiceUrl& url) {
  return std::string(url.https ? "https://" : "http://") + url.host + ":" + std::to_string(url.port) + url.target;
}

}  // namespace tarvex::app
