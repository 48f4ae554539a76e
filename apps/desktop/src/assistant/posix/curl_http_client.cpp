#include <curl/curl.h>

#include <mutex>

#include "apps/desktop/src/assistant/http_client.hpp"

namespace tarvex::app {
namespace {

struct EasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct HeaderListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool global_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

struct Transfer {
  CURL* easy = nullptr;
  const std::function<bool()>* cancelled = nullptr;
  std::string body;
  bool refused_status = false;
  bool was_cancelled = false;
};

long status_of(CURL* easy) {
  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

// Stops at the first body byte of an error answer (its body is not read)
// and past the body limit.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const long code = status_of(transfer.easy);
  if (code < 200 || code > 299) {
    transfer.refused_status = true;
    return 0;
  }
  const std::size_t bytes = size * count;
  if (transfer.body.size() + bytes > k_max_body_bytes) return 0;
  transfer.body.append(data, bytes);
  return bytes;
}

// Called by curl at least about once a second, also while nothing arrives;
// non-zero aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (*transfer.cancelled && (*transfer.cancelled)()) transfer.was_cancelled = true;
  return transfer.was_cancelled ? 1 : 0;
}

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(std::optional<std::chrono::milliseconds> overall) : overall_(overall) {}

  Result<HttpResponse> post(const HttpRequest& request) override {
    std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
    std::unique_ptr<CURLU, UrlFree> url(curl_url());
    if (!easy || !url) return Error{"the HTTP client could not be set up"};
    // The URL is handed over parsed, and curl's reading of the host must be
    // the one the key was checked against.
    const std::string text = url_text(request.url);
    char* host = nullptr;
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
      return Error{"the service address does not parse"};
    }
    const bool same_host = request.url.host == host;
    curl_free(host);
    if (!same_host) return Error{"the service address does not parse"};

    std::unique_ptr<curl_slist, HeaderListFree> headers;
    for (const auto& [name, value] : request.headers) {
      const std::string line = name + ": " + value;
      curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
      if (grown == nullptr) return Error{"the HTTP client could not be set up"};
      (void)headers.release();
      headers.reset(grown);
    }
    // Without a value curl would add "Expect: 100-continue" and wait.
    curl_slist* grown = curl_slist_append(headers.get(), "Expect:");
    if (grown == nullptr) return Error{"the HTTP client could not be set up"};
    (void)headers.release();
    headers.reset(grown);

    Transfer transfer;
    transfer.easy = easy.get();
    transfer.cancelled = &request.cancelled;
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_CURLU, url.get());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    if (overall_) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(overall_->count()));
    // The proxy variables must not take a plain-http request, and its key,
    // to a proxy on the way to a service on this machine.
    if (is_loopback_host(request.url.host)) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");

    const CURLcode done = curl_easy_perform(e);
    const long code = status_of(e);
    // No status: the answer's head never came.
    if (code == 0 && transfer.was_cancelled) return Error{k_request_cancelled};
    if (code == 0) return Error{done == CURLE_OPERATION_TIMEDOUT ? k_request_timed_out : curl_easy_strerror(done)};
    HttpResponse response{static_cast<int>(code), std::nullopt};
    if (done == CURLE_OK && !transfer.refused_status && code >= 200 && code <= 299) {
      response.body = std::move(transfer.body);
    }
    return response;
  }

 private:
  std::optional<std::chrono::milliseconds> overall_;
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(std::optional<std::chrono::milliseconds> overall) {
  if (!global_ready()) return nullptr;
  return std::make_unique<CurlHttpClient>(overall);
}

}  // namespace tarvex::app
