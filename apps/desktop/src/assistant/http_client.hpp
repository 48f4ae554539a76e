#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/desktop/src/assistant/service_url.hpp"
#include "engine/common/result.hpp"

namespace tarvex::app {

// The largest answer body read; a longer one counts as unreadable.
inline constexpr std::size_t k_max_body_bytes = 1024 * 1024;

struct HttpRequest {
  ServiceUrl url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Asked while the request runs, at least about once a second: once it
  // answers true the request ends (k_request_cancelled, or a response
  // without its body). Empty: never.
  std::function<bool()> cancelled;
};

struct HttpResponse {
  int status = 0;
  // The whole body; nothing when it could not be read (the time-out, a
  // broken connection, more than k_max_body_bytes) and for a status outside
  // 200 to 299, whose body is not read.
  std::optional<std::string> body;
};

// The error of a request that reached its time limit.
inline constexpr const char* k_request_timed_out = "the request took longer than its time limit";
// The error of a request whose `cancelled` answered true before its head came.
inline constexpr const char* k_request_cancelled = "the request was cancelled";

// A POST client shared by every request of the process: certificates are
// verified against the system's trust, redirects are never followed, a
// loopback service is reached directly, never through a proxy, and nothing
// of a request is logged. An error means no answer's head arrived (no
// connection, name or TLS failure, the time-out, a cancellation).
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual Result<HttpResponse> post(const HttpRequest& request) = 0;
};

// A client whose requests end after `overall` at the latest (from the start
// of the connection to the end of the body), or with the library's default
// limits when none is given; nothing when the library cannot be set up so.
std::unique_ptr<HttpClient> make_http_client(std::optional<std::chrono::milliseconds> overall);

}  // namespace tarvex::app
