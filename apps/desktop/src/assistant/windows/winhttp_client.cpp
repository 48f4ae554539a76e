#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "apps/desktop/src/assistant/http_client.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::app {
namespace {

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle = nullptr) : handle_(handle) {}
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  InternetHandle(InternetHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  InternetHandle& operator=(InternetHandle&&) = delete;
  ~InternetHandle() {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
  }
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

using Clock = std::chrono::steady_clock;

// The overall limit of one request, and its cancellation. WinHTTP limits
// each step, and one step (sending resolves, connects, shakes hands and
// sends) can take a multiple of its limit; so every step is waited for until
// the end at most, and the steps' own limits are what is left of the overall
// one.
class Deadline {
 public:
  Deadline(std::optional<std::chrono::milliseconds> overall, const std::function<bool()>& cancelled)
      : end_(overall ? std::optional<Clock::time_point>(Clock::now() + *overall) : std::nullopt),
        cancelled_(cancelled) {}

  const std::optional<Clock::time_point>& end() const { return end_; }
  bool cancelled() const { return cancelled_ && cancelled_(); }

  // False once the time is up.
  bool apply(HINTERNET request) const {
    if (!end_) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*end_ - Clock::now()).count();
    if (left <= 0) return false;
    const int ms = static_cast<int>(std::min<long long>(left, 0x7FFFFFFF));
    // Waiting for the answer's head has a limit of its own.
    DWORD head_ms = static_cast<DWORD>(ms);
    return WinHttpSetTimeouts(request, ms, ms, ms, ms) != FALSE &&
           WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &head_ms, sizeof head_ms) != FALSE;
  }

 private:
  std::optional<Clock::time_point> end_;
  const std::function<bool()>& cancelled_;
};

// How often a step in flight asks whether its request is cancelled.
constexpr std::chrono::milliseconds k_cancel_poll{200};

// What one request shares with its status callback: the outcome of the step
// in flight, and the buffers WinHTTP may still use after the caller gave up.
// The callback holds it until the request handle has closed.
class Exchange {
 public:
  std::wstring headers;
  std::string body;
  std::array<char, 16 * 1024> chunk{};

  void begin() {
    std::lock_guard lock(step_lock_);
    done_ = false;
    error_ = ERROR_SUCCESS;
    count_ = 0;
  }
  void finish(DWORD error, DWORD count) {
    {
      std::lock_guard lock(step_lock_);
      done_ = true;
      error_ = error;
      count_ = count;
    }
    step_done_.notify_all();
  }
  // The step's byte count or error; the time-out once the deadline passes,
  // the cancellation once the request is cancelled.
  Result<DWORD> wait(const Deadline& deadline) {
    std::unique_lock lock(step_lock_);
    while (!done_) {
      if (deadline.cancelled()) return Error{k_request_cancelled};
      Clock::time_point until = Clock::now() + k_cancel_poll;
      if (deadline.end()) {
        if (Clock::now() >= *deadline.end()) return Error{k_request_timed_out};
        until = std::min(until, *deadline.end());
      }
      step_done_.wait_until(lock, until, [this] { return done_; });
    }
    if (error_ == ERROR_WINHTTP_TIMEOUT) return Error{k_request_timed_out};
    if (error_ != ERROR_SUCCESS) return Error{os_error_text(error_)};
    return count_;
  }

 private:
  std::mutex step_lock_;  // guards the three members below
  std::condition_variable step_done_;
  bool done_ = false;
  DWORD error_ = ERROR_SUCCESS;
  DWORD count_ = 0;
};

using ExchangeOwner = std::shared_ptr<Exchange>;

void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  auto* owner = reinterpret_cast<ExchangeOwner*>(context);
  if (owner == nullptr) return;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      delete owner;
      return;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      (*owner)->finish(ERROR_SUCCESS, 0);
      return;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      (*owner)->finish(ERROR_SUCCESS, *static_cast<const DWORD*>(info));
      return;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      (*owner)->finish(ERROR_SUCCESS, length);
      return;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      (*owner)->finish(static_cast<const WINHTTP_ASYNC_RESULT*>(info)->dwError, 0);
      return;
    default:
      return;
  }
}

// Hands the request's callbacks a share of the exchange, which the last
// callback, at the handle's closing, gives up. The context value; nothing
// when the callback cannot be set.
std::optional<DWORD_PTR> watch(HINTERNET request, const ExchangeOwner& exchange) {
  auto owner = std::make_unique<ExchangeOwner>(exchange);
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(owner.get());
  if (WinHttpSetStatusCallback(request, on_status,
                               WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                               0) == WINHTTP_INVALID_STATUS_CALLBACK ||
      !WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
    return std::nullopt;
  }
  (void)owner.release();
  return context;
}

// Starts one step and waits for its callback.
template <class Start>
Result<DWORD> step(HINTERNET request, Exchange& exchange, const Deadline& deadline, Start start) {
  if (deadline.cancelled()) return Error{k_request_cancelled};
  if (!deadline.apply(request)) return Error{k_request_timed_out};
  exchange.begin();
  if (!start()) return Error{os_error_text(GetLastError())};
  return exchange.wait(deadline);
}

std::wstring header_block(const HttpRequest& request) {
  std::string block;
  for (const auto& [name, value] : request.headers) block += name + ": " + value + "\r\n";
  return to_wide(block);
}

// WinHttpConnect takes an IPv6 address without its brackets.
std::wstring connect_name(const std::string& host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') return to_wide(host.substr(1, host.size() - 2));
  return to_wide(host);
}

std::optional<std::string> read_body(HINTERNET request, Exchange& exchange, const Deadline& deadline) {
  std::string body;
  while (true) {
    const Result<DWORD> available =
        step(request, exchange, deadline, [&] { return WinHttpQueryDataAvailable(request, nullptr); });
    if (!available) return std::nullopt;
    if (*available == 0) return body;
    if (body.size() + *available > k_max_body_bytes) return std::nullopt;
    const DWORD wanted = std::min<DWORD>(*available, static_cast<DWORD>(exchange.chunk.size()));
    const Result<DWORD> read = step(request, exchange, deadline, [&] {
      return WinHttpReadData(request, exchange.chunk.data(), wanted, nullptr);
    });
    if (!read) return std::nullopt;
    body.append(exchange.chunk.data(), *read);
  }
}

InternetHandle open_session(DWORD access) {
  InternetHandle session(WinHttpOpen(L"Tarvex", access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (session && !WinHttpSetOption(session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never)) return InternetHandle();
  return session;
}

class WinHttpClient final : public HttpClient {
 public:
  WinHttpClient(InternetHandle proxied, InternetHandle direct, std::optional<std::chrono::milliseconds> overall)
      : proxied_(std::move(proxied)), direct_(std::move(direct)), overall_(overall) {}

  Result<HttpResponse> post(const HttpRequest& request) override {
    const Deadline deadline(overall_, request.cancelled);
    // The default proxy must not take a plain-http request, and its key, to
    // a proxy on the way to a service on this machine.
    const InternetHandle& session = is_loopback_host(request.url.host) ? direct_ : proxied_;
    InternetHandle connection(WinHttpConnect(session.get(), connect_name(request.url.host).c_str(), request.url.port, 0));
    if (!connection) return Error{os_error_text(GetLastError())};
    // Closing the request, also on a time-out, cancels the step in flight.
    InternetHandle call(WinHttpOpenRequest(connection.get(), L"POST", to_wide(request.url.target).c_str(), nullptr,
                                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                           request.url.https ? WINHTTP_FLAG_SECURE : 0));
    if (!call) return Error{os_error_text(GetLastError())};
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    if (!WinHttpSetOption(call.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never) ||
        !WinHttpSetOption(call.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects)) {
      return Error{os_error_text(GetLastError())};
    }
    if (request.body.size() > 0xFFFF'FFFFu) return Error{"the request is too large"};
    const auto exchange = std::make_shared<Exchange>();
    exchange->headers = header_block(request);
    exchange->body = request.body;
    const std::optional<DWORD_PTR> context = watch(call.get(), exchange);
    if (!context) return Error{os_error_text(GetLastError())};
    const auto length = static_cast<DWORD>(exchange->body.size());
    const Result<DWORD> sent = step(call.get(), *exchange, deadline, [&] {
      return WinHttpSendRequest(call.get(), exchange->headers.c_str(), static_cast<DWORD>(-1L), exchange->body.data(),
                                length, length, *context);
    });
    if (!sent) return Error{sent.error()};
    const Result<DWORD> head =
        step(call.get(), *exchange, deadline, [&] { return WinHttpReceiveResponse(call.get(), nullptr); });
    if (!head) return Error{head.error()};
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(call.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
      return Error{os_error_text(GetLastError())};
    }
    HttpResponse response{static_cast<int>(status), std::nullopt};
    if (status >= 200 && status <= 299) response.body = read_body(call.get(), *exchange, deadline);
    return response;
  }

 private:
  InternetHandle proxied_;
  InternetHandle direct_;
  std::optional<std::chrono::milliseconds> overall_;
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(std::optional<std::chrono::milliseconds> overall) {
  InternetHandle proxied = open_session(WINHTTP_ACCESS_TYPE_DEFAULT_PROXY);
  InternetHandle direct = open_session(WINHTTP_ACCESS_TYPE_NO_PROXY);
  if (!proxied || !direct) return nullptr;
  return std::make_unique<WinHttpClient>(std::move(proxied), std::move(direct), overall);
}

}  // namespace tarvex::app
