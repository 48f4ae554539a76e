/*
 * Swaps WinHTTP's default proxy for a named one and restores the earlier setting on destruction.
 * That setting belongs to the machine, not the process, so it would otherwise outlast the test.
 */
#include <windows.h>

#include <winhttp.h>

#include "apps/desktop/src/test_support/scoped_proxy.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::app::testing {

// WinHTTP's setting as it was, its texts owned by the global heap.
struct ScopedDefaultProxy::Previous {
  WINHTTP_PROXY_INFO info{};
  ~Previous() {
    if (info.lpszProxy != nullptr) GlobalFree(info.lpszProxy);
    if (info.lpszProxyBypass != nullptr) GlobalFree(info.lpszProxyBypass);
  }
};

ScopedDefaultProxy::ScopedDefaultProxy(const std::string& proxy) {
  auto previous = std::make_unique<Previous>();
  if (!WinHttpGetDefaultProxyConfiguration(&previous->info)) return;
  std::wstring name = to_wide(proxy);
  WINHTTP_PROXY_INFO named{WINHTTP_ACCESS_TYPE_NAMED_PROXY, name.data(), nullptr};
  if (!WinHttpSetDefaultProxyConfiguration(&named)) return;
  // Kept only once the new proxy is set, so the destructor restores nothing when either call
  // failed.
  previous_ = std::move(previous);
  ok_ = true;
}

ScopedDefaultProxy::~ScopedDefaultProxy() {
  if (previous_) (void)WinHttpSetDefaultProxyConfiguration(&previous_->info);
}

}  // namespace tarvex::app::testing
