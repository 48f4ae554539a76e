/*
 * Sets the proxy environment variables through ScopedEnv objects that live as long as this one.
 */
#include "apps/desktop/src/test_support/scoped_proxy.hpp"

#include <list>

#include "engine/test_support/scoped_env.hpp"

namespace tarvex::app::testing {

struct ScopedDefaultProxy::Previous {
  std::list<tarvex::testing::ScopedEnv> variables;
};

ScopedDefaultProxy::ScopedDefaultProxy(const std::string& proxy) : previous_(std::make_unique<Previous>()) {
  // libcurl reads the lower-case http_proxy only, the others in both cases.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    previous_->variables.emplace_back(name, "http://" + proxy);
  }
  // A no_proxy entry would let its hosts bypass the proxy, so neither spelling gets a value.
  for (const char* name : {"no_proxy", "NO_PROXY"}) previous_->variables.emplace_back(name, std::nullopt);
  ok_ = true;
}

// Defaulted here because unique_ptr needs Previous complete to delete it.
ScopedDefaultProxy::~ScopedDefaultProxy() = default;

}  // namespace tarvex::app::testing
