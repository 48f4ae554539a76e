#include "apps/desktop/shell/ipc_server.hpp"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "engine/common/secure_random.hpp"
#include "engine/common/utf8.hpp"

namespace tarvex::shell {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Arguments are small records; the largest is an assistant question.
constexpr std::uint64_t k_body_limit = 4u * 1024u * 1024u;

// `io` must stay ahead of `acceptor`, which is constructed from it. `host` and `origin` are
// written before the server thread starts and not changed afterwards, so that thread reads them
// without a lock.
struct Core {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  AssetTable assets;
  std::string token;
  std::string host;    // "127.0.0.1:{port}", the only Host accepted
  std::string origin;  // "http://127.0.0.1:{port}", the only Origin a call may carry
  CallSink sink;
  std::mutex stopped_lock;  // guards `stopped`
  bool stopped = false;
};

// One connection, kept alive by the shared pointer in its pending read or write handler. When a
// handler returns without starting another operation and no call holds the session, it is
// destroyed and its socket closes.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Core& core, tcp::socket socket) : core_(core), socket_(std::move(socket)) {}

  void read_next() {
    // A Beast parser takes a single message, so each request gets a new one, and the limit has to
    // be set before reading starts. `buffer_` is kept, since it may already hold the first bytes
    // of a following request.
    parser_.emplace();
    parser_->body_limit(k_body_limit);
    http::async_read(socket_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_read(error); });
  }

  // Called on the server thread with a call's answer.
  void answer_call(bool ok, const std::string& json_text) {
    send_text(ok ? http::status::ok : http::status::bad_request, "application/json", json_text);
  }

 private:
  void on_read(beast::error_code error) {
    if (error == http::error::body_limit) {
      // The rest of the body is still unread and would be taken for the next request, so the
      // connection ends after this reply.
      keep_alive_ = false;
      send_text(http::status::payload_too_large, "text/plain", "request too large");
      return;
    }
    if (error) return;  // closed or malformed: drop the connection
    const auto& request = parser_->get();
    keep_alive_ = request.keep_alive();
    version_ = request.version();
    head_only_ = request.method() == http::verb::head;

    if (request[http::field::host] != core_.host) {
      send_text(http::status::forbidden, "text/plain", "forbidden");
      return;
    }
    const std::string_view target = request.target();
    if (target.starts_with(k_ipc_prefix)) {
      handle_call(target.substr(std::string_view(k_ipc_prefix).size()));
      return;
    }
    if (request.method() != http::verb::get && !head_only_) {
      send_text(http::status::method_not_allowed, "text/plain", "method not allowed");
      return;
    }
    const Asset* asset = resolve_asset(core_.assets, target);
    if (asset == nullptr) {
      send_text(http::status::not_found, "text/plain", "not found");
      return;
    }
    auto response = std::make_shared<http::response<http::string_body>>(http::status::ok, version_);
    response->set(http::field::content_type, asset->mime);
    response->set(http::field::content_encoding, "br");
    response->set(http::field::cache_control, "no-cache");
    response->set("X-Content-Type-Options", "nosniff");
    response->body().assign(reinterpret_cast<const char*>(asset->brotli.data()), asset->brotli.size());
    send(std::move(response));
  }

  void handle_call(std::string_view encoded_name) {
    const auto& request = parser_->get();
    // A page of another origin that learnt the token still gets nothing: a
    // browser always names the calling page's origin on a cross-origin call
    // and on its preflight, which is answered without any grant.
    const auto origin = request.find(http::field::origin);
    if (origin != request.end() && origin->value() != core_.origin) {
      send_text(http::status::forbidden, "text/plain", "forbidden");
      return;
    }
    // Checked ahead of the method, so a GET without the token gets 403 and not 405. An absent
    // header reads as empty text, which `tokens_equal` refuses.
    if (!tokens_equal(core_.token, request[k_token_header])) {
      send_text(http::status::forbidden, "text/plain", "forbidden");
      return;
    }
    if (request.method() != http::verb::post) {
      send_text(http::status::method_not_allowed, "text/plain", "method not allowed");
      return;
    }
    // The query is cut off before decoding, so an escaped question mark stays in the name:
    // `a%3Fb?x=1` gives `a?b`. Without a `?`, `find` gives npos and the whole text is kept.
    std::optional<std::string> name = percent_decode(encoded_name.substr(0, encoded_name.find('?')));
    if (!name || name->empty()) {
      answer_call(false, Json("malformed command name").dump());
      return;
    }
    // The answer comes back on the server thread; the session and the
    // io_context stay alive until it has been given.
    struct Target {
      Core* core;
      std::shared_ptr<Session> session;
    };
    auto target = std::make_shared<Target>(Target{&core_, shared_from_this()});
    Responder responder(*name, [target](bool ok, std::string json_text) {
      // `stop` sets the flag under this same lock, so no answer is posted once it has been set.
      std::lock_guard lock(target->core->stopped_lock);
      if (target->core->stopped) return;
      asio::post(target->core->io, [session = target->session, ok, text = std::move(json_text)] {
        session->answer_call(ok, text);
      });
    });
    // The sink runs on the server thread, so one that blocks holds up every connection.
    core_.sink(std::move(*name), request.body(), std::move(responder));
  }

  void send_text(http::status status, std::string_view type, std::string_view text) {
    auto response = std::make_shared<http::response<http::string_body>>(status, version_);
    response->set(http::field::content_type, type);
    response->set(http::field::cache_control, "no-store");
    response->body() = std::string(text);
    send(std::move(response));
  }

  void send(std::shared_ptr<http::response<http::string_body>> response) {
    response->keep_alive(keep_alive_);
    // Content-Length is worked out from the full body first, so a HEAD reply states the size a GET
    // would send. Clearing the body earlier would announce 0.
    response->prepare_payload();
    if (head_only_) response->body().clear();
    http::async_write(socket_, *response,
                      [self = shared_from_this(), response](beast::error_code error, std::size_t) {
                        if (error || !self->keep_alive_) {
                          beast::error_code ignored;
                          self->socket_.shutdown(tcp::socket::shutdown_both, ignored);
                          return;
                        }
                        self->read_next();
                      });
  }

  Core& core_;
  tcp::socket socket_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  bool keep_alive_ = false;
  bool head_only_ = false;
  unsigned version_ = 11;
};

class BeastServer final : public IpcServer {
 public:
  explicit BeastServer(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  ~BeastServer() override { stop(); }

  Status listen(std::optional<unsigned short> preferred_port) {
    beast::error_code error;
    if (preferred_port && *preferred_port != 0) {
      if (bind_to(*preferred_port, error)) return serve();
      beast::error_code ignored;
      // A failed attempt can leave the acceptor open, for example when the port is taken, and
      // opening it again would fail. It is closed before port 0 lets the system choose.
      core_->acceptor.close(ignored);
    }
    if (!bind_to(0, error)) return Error{"cannot listen on 127.0.0.1: " + error.message()};
    return serve();
  }

  unsigned short port() const override { return port_; }

  void stop() override {
    {
      std::lock_guard lock(core_->stopped_lock);
      if (core_->stopped) return;
      core_->stopped = true;
    }
    // The thread must have ended before the acceptor is closed, because it uses the acceptor too.
    // The join also means that `stop` must not be called from the sink, which runs on that thread.
    core_->io.stop();
    if (thread_.joinable()) thread_.join();
    beast::error_code ignored;
    core_->acceptor.close(ignored);
  }

 private:
  bool bind_to(unsigned short port, beast::error_code& error) {
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
    core_->acceptor.open(endpoint.protocol(), error);
#ifndef _WIN32
    // The last run's connections may linger in TIME_WAIT on its port. (On
    // Windows this option would let the bind take a port in use.)
    if (!error) core_->acceptor.set_option(asio::socket_base::reuse_address(true), error);
#endif
    if (!error) core_->acceptor.bind(endpoint, error);
    if (!error) core_->acceptor.listen(asio::socket_base::max_listen_connections, error);
    return !error;
  }

  Status serve() {
    port_ = core_->acceptor.local_endpoint().port();
    core_->host = "127.0.0.1:" + std::to_string(port_);
    core_->origin = "http://" + core_->host;
    // An accept has to be pending before `run`, which returns at once when the io_context has no
    // work.
    accept_next();
    thread_ = std::thread([core = core_] { core->io.run(); });
    return {};
  }

  void accept_next() {
    // `this` is captured bare: `stop`, which the destructor also calls, joins the thread before
    // the members go.
    core_->acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
      if (error) return;
      std::make_shared<Session>(*core_, std::move(socket))->read_next();
      accept_next();
    });
  }

  std::shared_ptr<Core> core_;
  std::thread thread_;
  unsigned short port_ = 0;
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Result<std::unique_ptr<IpcServer>> IpcServer::start(AssetTable assets, std::string token, CallSink sink,
                                                    std::optional<unsigned short> preferred_port) {
  auto core = std::make_shared<Core>();
  core->assets = assets;
  core->token = std::move(token);
  core->sink = std::move(sink);
  auto server = std::make_unique<BeastServer>(std::move(core));
  Status listening = server->listen(preferred_port);
  if (!listening) return Error{listening.error()};
  return std::unique_ptr<IpcServer>(std::move(server));
}

Result<std::string> make_ipc_token() {
  std::array<std::uint8_t, 32> bytes{};
  if (!fill_secure_random(bytes)) return Error{"the system's random source failed"};
  static constexpr char k_digits[] = "0123456789abcdef";
  std::string token;
  for (const std::uint8_t byte : bytes) {
    token += k_digits[byte >> 4];
    token += k_digits[byte & 0x0f];
  }
  return token;
}

bool tokens_equal(std::string_view expected, std::string_view given) {
  // Only these length checks can end the comparison early. An empty expected token matches
  // nothing, not even empty text.
  if (expected.empty() || expected.size() != given.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return difference == 0;
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: `%4` has size 2 and i + 2 = 2, so it is refused, while
    // `%41` has size 3 and passes.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Checked on the whole result because one character can span several escapes, as `%D8%A8` does.
  if (out.find('\0') != std::string::npos || !is_valid_utf8(out)) return std::nullopt;
  return out;
}

}  // namespace tarvex::shell
