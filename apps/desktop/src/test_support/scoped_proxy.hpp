#pragma once

#include <memory>
#include <string>

namespace tarvex::app::testing {

// Makes `proxy` ("127.0.0.1:port", a plain HTTP proxy) the one the
// platform's HTTP client takes by default, for every scheme, for the
// object's lifetime: the proxy variables libcurl reads on Linux, WinHTTP's
// default proxy on Windows. A client takes it when it is made.
class ScopedDefaultProxy {
 public:
  explicit ScopedDefaultProxy(const std::string& proxy);
  ~ScopedDefaultProxy();
  ScopedDefaultProxy(const ScopedDefaultProxy&) = delete;
  ScopedDefaultProxy& operator=(const ScopedDefaultProxy&) = delete;

  // False when the setting could not be made.
  bool ok() const { return ok_; }

 private:
  struct Previous;
  std::unique_ptr<Previous> previous_;
  bool ok_ = false;
};

}  // namespace tarvex::app::testing
