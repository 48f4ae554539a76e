/*
 * Runs a small HTTP server on one background thread that records requests and sends back a preset
 * answer. Accepting is asynchronous, but each connection is then read and answered with blocking
 * calls before the next accept is queued. The test's thread swaps the answer and reads the records
 * through the same mutex the server thread takes.
 */
#include "apps/desktop/src/test_support/recording_server.hpp"

#include "engine/common/utf8.hpp"

namespace tarvex::app::testing {

namespace asio = boost::asio;
using asio::ip::tcp;

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const std::string& line : header_lines) {
    const std::size_t colon = line.find(':');
    // Lines without a colon are passed over. For "Content-Length: 12" the colon is at 14, the
    // space is skipped and "12" is returned.
    if (colon == std::string::npos || !iequals_ascii(std::string_view(line).substr(0, colon), name)) continue;
    std::size_t at = colon + 1;
    while (at < line.size() && line[at] == ' ') ++at;
    return line.substr(at);
  }
  return std::nullopt;
}

CannedAnswer CannedAnswer::status(int code, std::string_view reason, std::string_view body,
                                  std::string_view extra_headers) {
  // The extra headers go in directly before Content-Length, so each of them must end with its own
  // CRLF. The length counts the body's bytes: "{}" gives 2.
  return CannedAnswer{"HTTP/1.1 " + std::to_string(code) + " " + std::string(reason) + "\r\n" +
                      std::string(extra_headers) + "Content-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + std::string(body),
                      std::nullopt, false};
}

CannedAnswer CannedAnswer::json(std::string_view body) {
  return status(200, "OK", body, "Content-Type: application/json\r\n");
}

RecordingServer::RecordingServer() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
  port_ = acceptor_.local_endpoint().port();
  answer_ = CannedAnswer::json("{}");
  // The first accept is queued before the thread starts, because io_.run() returns as soon as it
  // has no work.
  accept_next();
  thread_ = std::thread([this] { io_.run(); });
}

RecordingServer::~RecordingServer() {
  // run() returns once the handler in progress ends, and only after the join may the members it
  // uses be destroyed. Held sockets close with them.
  io_.stop();
  thread_.join();
}

std::string RecordingServer::base_url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void RecordingServer::answer_with(CannedAnswer answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

std::vector<RecordedRequest> RecordingServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t RecordingServer::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

void RecordingServer::accept_next() {
  acceptor_.async_accept([this](boost::system::error_code error, tcp::socket socket) {
    // A failed accept queues no other, which ends the loop.
    if (error) return;
    {
      std::lock_guard lock(mutex_);
      ++connections_;
    }
    serve(std::move(socket));
    accept_next();
  });
}

// Reads one request whole (blocking: the server thread has nothing else to
// do while a client sends), records it and answers.
void RecordingServer::serve(tcp::socket socket) {
  boost::system::error_code error;
  std::string data;
  std::size_t head_end = std::string::npos;
  char chunk[4096];
  // The head can arrive in pieces, so reading goes on until the blank line is found. A client that
  // leaves earlier counts as a connection but records no request.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    const std::size_t n = socket.read_some(asio::buffer(chunk), error);
    if (error) return;
    data.append(chunk, n);
  }
  RecordedRequest request;
  std::size_t at = 0;
  bool first = true;
  // The last header line ends at head_end itself, so the step past its CRLF ends the loop. In "GET
  // / HTTP/1.1", "A: b" and a blank line, head_end is 20 and the position goes 0, 16, 22.
  while (at < head_end) {
    const std::size_t end = data.find("\r\n", at);
    const std::string line = data.substr(at, end - at);
    if (first) {
      request.request_line = line;
    } else {
      request.header_lines.push_back(line);
    }
    first = false;
    at = end + 2;
  }
  const std::size_t length = std::stoul(request.header("Content-Length").value_or("0"));
  // Part of the body may have come with the head; the loop below reads only what is still owed.
  request.body = data.substr(head_end + 4);
  while (request.body.size() < length) {
    const std::size_t n = socket.read_some(asio::buffer(chunk), error);
    // A body cut short is still recorded and answered, with the bytes that came.
    if (error) break;
    request.body.append(chunk, n);
  }
  CannedAnswer answer;
  {
    std::lock_guard lock(mutex_);
    // Recorded before anything is sent, so a client that has its answer will find its request in
    // requests().
    requests_.push_back(std::move(request));
    answer = answer_;
    if (!answer.raw) {
      // Moving the socket into held_ keeps it from closing when this call returns, so the client
      // sees an open connection with no answer.
      held_.push_back(std::make_shared<tcp::socket>(std::move(socket)));
      return;
    }
  }
  if (answer.pace) {
    for (const char byte : *answer.raw) {
      std::this_thread::sleep_for(*answer.pace);
      asio::write(socket, asio::buffer(&byte, 1), error);
      if (error) return;
    }
  } else {
    asio::write(socket, asio::buffer(*answer.raw), error);
  }
  if (answer.held) {
    std::lock_guard lock(mutex_);
    held_.push_back(std::make_shared<tcp::socket>(std::move(socket)));
    return;
  }
  socket.shutdown(tcp::socket::shutdown_both, error);
}

}  // namespace tarvex::app::testing
