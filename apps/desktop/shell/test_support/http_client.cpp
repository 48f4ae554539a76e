/*
 * Gives tests a blocking HTTP client for the local server: each request opens its own connection,
 * sends either a built message or raw bytes, and reads one reply. ipc_call builds on http_request
 * and url_encode to call a command, using a port and token such as parse_start_url takes from the
 * start address. A failure to connect, send or parse comes back as status 0, not as an exception.
 */
#include "apps/desktop/shell/test_support/http_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "apps/desktop/shell/ipc_server.hpp"

namespace tarvex::shell::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

HttpReply http_request(unsigned short port, const HttpRequest& request) {
  HttpReply reply;
  try {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address_v4("127.0.0.1"), port});
    http::request<http::string_body> message(http::string_to_verb(request.method), request.target, 11);
    const std::string host = request.host.value_or("127.0.0.1:" + std::to_string(port));
    if (!host.empty()) message.set(http::field::host, host);
    for (const auto& [name, value] : request.headers) message.set(name, value);
    message.body() = request.body;
    // Derives Content-Length from the body, so it has to come after the body is assigned.
    message.prepare_payload();
    if (request.raw) {
      asio::write(socket, asio::buffer(*request.raw));
    } else {
      http::write(socket, message);
    }
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64u * 1024u * 1024u);
    // A reply to HEAD may announce a Content-Length but carries no body; without the skip the read
    // would wait for bytes that never come.
    if (request.method == "HEAD") parser.skip(true);
    http::read(socket, buffer, parser);
    const auto& response = parser.get();
    reply.status = static_cast<int>(response.result_int());
    for (const auto& field : response) {
      std::string name(field.name_string());
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // A field that appears more than once keeps its last value.
      reply.headers[name] = std::string(field.value());
    }
    reply.body = response.body();
  } catch (const std::exception&) {
    reply.status = 0;
  }
  return reply;
}

std::string url_encode(const std::string& text) {
  static constexpr char k_digits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // The high four bits come first, then the low four: a slash is byte 47, which is 2 * 16 +
      // 15, and becomes %2F.
      out += '%';
      out += k_digits[c >> 4];
      out += k_digits[c & 15];
    }
  }
  return out;
}

HttpReply ipc_call(unsigned short port, const std::string& token, const std::string& command,
                   const std::string& body) {
  HttpRequest request;
  request.method = "POST";
  request.target = std::string(k_ipc_prefix) + url_encode(command);
  request.headers[k_token_header] = token;
  request.headers["Content-Type"] = "application/json";
  request.body = body;
  return http_request(port, request);
}

bool parse_start_url(const std::string& url, unsigned short& port, std::string& token) {
  const std::string prefix = "http://127.0.0.1:";
  const std::size_t marker = url.find("/#token=");
  if (!url.starts_with(prefix) || marker == std::string::npos) return false;
  try {
    port = static_cast<unsigned short>(std::stoul(url.substr(prefix.size(), marker - prefix.size())));
  } catch (const std::exception&) {
    return false;
  }
  // The marker "/#token=" is 8 characters long, and the token is everything after it. An empty
  // token answers false although port is already set, so callers use the outputs only on true.
  token = url.substr(marker + 8);
  return !token.empty();
}

}  // namespace tarvex::shell::testing
