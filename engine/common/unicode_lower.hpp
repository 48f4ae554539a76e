#pragma once

#include <string>
#include <string_view>

namespace tarvex {

// Lower-cases every code point by the Unicode character database (U+0130
// becoming "i" and a combining dot). Invalid UTF-8 becomes U+FFFD first.
// Letters without case, Persian among them, stay as they are.
std::string unicode_lower(std::string_view utf8);

}  // namespace tarvex
