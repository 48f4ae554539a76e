#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "apps/desktop/src/assistant/key_protection.hpp"

namespace tarvex::app {

// The form a key takes in assistant.json: a marker, then the protected bytes
// in base64. An empty key stays empty (there is nothing to protect).
std::optional<std::string> seal_key(std::string_view key, KeyProtection& protection);

// The key of a stored "apiKey" value: a marked value unprotected (empty when
// that fails), an unmarked one as it stands.
std::string open_stored_key(std::string_view stored, KeyProtection& protection);

// A stored "apiKey" value as the next save writes it: a marked value as it
// stands, whether it opens here or not; an unmarked one sealed.
std::optional<std::string> keep_stored_key(std::string_view stored, KeyProtection& protection);

std::string base64_encode(std::string_view bytes);
// Nothing for text that is not padded standard base64.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace tarvex::app
