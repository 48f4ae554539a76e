#include <windows.h>

#include <winhttp.h>

#include <algorithm>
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

// WinHTTP limits each step, not the whole request: before each step the
// steps' limits become what is left of the overall one.
class Deadline {
 public:
  explicit Deadline(std::optional<std::chrono::milliseconds> overall)
      : end_(overall ? std::optional<Clock::time_point>(Clock::now() + *overall) : std::nullopt) {}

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
};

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

std::optional<std::string> read_body(HINTERNET request, const Deadline& deadline) {
  std::string body;
  while (true) {
    if (!deadline.apply(request)) return std::nullopt;
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) return std::nullopt;
    if (available == 0) return body;
    if (body.size() + available > k_max_body_bytes) return std::nullopt;
    const std::size_t at = body.size();
    body.resize(at + available);
    DWORD read = 0;
    if (!WinHttpReadData(request, body.data() + at, available, &read)) return std::nullopt;
    body.resize(at + read);
  }
}

class WinHttpClient final : public HttpClient {
 public:
  WinHttpClient(InternetHandle session, std::optional<std::chrono::milliseconds> overall)
      : session_(std::move(session)), overall_(overall) {}

  Result<HttpResponse> post(const HttpRequest& request) override {
    const Deadline deadline(overall_);
    InternetHandle connection(WinHttpConnect(session_.get(), connect_name(request.url.host).c_str(), request.url.port, 0));
    if (!connection) return Error{os_error_text(GetLastError())};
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
    const std::wstring headers = header_block(request);
    if (request.body.size() > 0xFFFF'FFFFu) return Error{"the request is too large"};
    const auto length = static_cast<DWORD>(request.body.size());
    if (!deadline.apply(call.get()) ||
        !WinHttpSendRequest(call.get(), headers.c_str(), static_cast<DWORD>(-1L),
                            const_cast<char*>(request.body.data()), length, length, 0) ||
        !deadline.apply(call.get()) || !WinHttpReceiveResponse(call.get(), nullptr)) {
      return Error{os_error_text(GetLastError())};
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(call.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
      return Error{os_error_text(GetLastError())};
    }
    HttpResponse response{static_cast<int>(status), std::nullopt};
    if (status >= 200 && status <= 299) response.body = read_body(call.get(), deadline);
    return response;
  }

 private:
  InternetHandle session_;
  std::optional<std::chrono::milliseconds> overall_;
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(std::optional<std::chrono::milliseconds> overall) {
  InternetHandle session(
      WinHttpOpen(L"Tarvex", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return nullptr;
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (!WinHttpSetOption(session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never)) return nullptr;
  return std::make_unique<WinHttpClient>(std::move(session), overall);
}

}  // namespace tarvex::app
