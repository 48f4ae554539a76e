#pragma once

#include <map>
#include <optional>
#include <string>

namespace tarvex::shell::testing {

struct HttpReply {
  int status = 0;  // 0 when the connection failed
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct HttpRequest {
  std::string method = "GET";
  std::string target = "/";
  // Nothing: "127.0.0.1:{port}"; an empty text: no Host header at all.
  std::optional<std::string> host;
  std::map<std::string, std::string> headers;
  std::string body;
  // When set, these bytes are sent instead of the request above.
  std::optional<std::string> raw;
};

// One request on a fresh connection to 127.0.0.1:port.
HttpReply http_request(unsigned short port, const HttpRequest& request);

// A call as the page makes it: POST /ipc/{encoded name} with the token.
HttpReply ipc_call(unsigned short port, const std::string& token, const std::string& command,
                   const std::string& body = "{}");

// "http://127.0.0.1:{port}/#token={token}" → port and token.
bool parse_start_url(const std::string& url, unsigned short& port, std::string& token);

std::string url_encode(const std::string& text);

}  // namespace tarvex::shell::testing
