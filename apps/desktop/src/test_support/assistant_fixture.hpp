#pragma once

#include <memory>

#include "apps/desktop/src/assistant/key_protection.hpp"
#include "apps/desktop/src/test_support/app_fixture.hpp"

namespace tarvex::app::testing {

// The key protection the program binds on this system: the simulated
// machine's cipher on Linux, the user's DPAPI under Wine.
std::unique_ptr<KeyProtection> platform_key_protection(engine::SimHost& machine);

// An application fixture whose context can seal the assistant key.
class AssistantFixture : public AppFixture {
 public:
  AssistantFixture() { context_.key_protection = protection_.get(); }

  KeyProtection& protection() { return *protection_; }

  std::unique_ptr<KeyProtection> protection_ = platform_key_protection(host_);
};

}  // namespace tarvex::app::testing
