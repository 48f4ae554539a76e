#pragma once

#include <boost/asio.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarvex::app::testing {

// One request as it arrived: the request line, the header lines in order and
// the body, byte for byte.
struct RecordedRequest {
  std::string request_line;
  std::vector<std::string> header_lines;
  std::string body;

  // The value of the first header of that name (ASCII case ignored).
  std::optional<std::string> header(std::string_view name) const;
};

// What the server sends back: the raw answer, or nothing at all (the
// connection stays open without an answer until the server stops).
struct CannedAnswer {
  std::optional<std::string> raw;
  // Sent a byte at a time, one each pace, until the client hangs up.
  std::optional<std::chrono::milliseconds> pace;
  // The connection stays open after the answer until the server stops.
  bool held = false;

  static CannedAnswer status(int code, std::string_view reason, std::string_view body = "",
                             std::string_view extra_headers = "");
  static CannedAnswer json(std::string_view body);
  static CannedAnswer silent() { return CannedAnswer{}; }
  static CannedAnswer trickled(std::string_view raw, std::chrono::milliseconds pace) {
    return CannedAnswer{std::string(raw), pace, false};
  }
  static CannedAnswer stalled(std::string_view raw) { return CannedAnswer{std::string(raw), std::nullopt, true}; }
};

// A plain HTTP/1.1 server on 127.0.0.1 (a free port) that records every
// request and answers each with the canned answer of the moment, closing
// the connection after it. Connections are served one at a time.
class RecordingServer {
 public:
  RecordingServer();
  ~RecordingServer();
  RecordingServer(const RecordingServer&) = delete;
  RecordingServer& operator=(const RecordingServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string base_url(std::string_view path = "/v1") const;
  void answer_with(CannedAnswer answer);
  std::vector<RecordedRequest> requests() const;
  // Connections accepted, answered or not.
  std::size_t connections() const;

 private:
  void accept_next();
  void serve(boost::asio::ip::tcp::socket socket);

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;  // guards the members below
  CannedAnswer answer_;
  std::vector<RecordedRequest> requests_;
  std::size_t connections_ = 0;
  std::vector<std::shared_ptr<boost::asio::ip::tcp::socket>> held_;  // silent answers keep theirs open
  std::thread thread_;
};

}  // namespace tarvex::app::testing
