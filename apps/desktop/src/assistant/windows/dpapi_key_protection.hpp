#pragma once

#include <memory>

#include "apps/desktop/src/assistant/key_protection.hpp"

namespace tarvex::app {

// The current user's data protection (CryptProtectData).
std::unique_ptr<KeyProtection> make_dpapi_key_protection();

}  // namespace tarvex::app
