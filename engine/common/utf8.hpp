#pragma once

#include <string>
#include <string_view>

namespace tarvex {

bool is_valid_utf8(std::string_view text);

// Invalid sequences become U+FFFD, as the registry and process texts need.
std::string sanitize_utf8(std::string_view bytes);

// The code points of the text, invalid sequences becoming U+FFFD.
std::u32string utf8_code_points(std::string_view bytes);
void append_code_point(std::string& out, char32_t cp);

// ASCII letters lower-cased; every other byte kept.
std::string ascii_lower(std::string_view text);
bool iequals_ascii(std::string_view a, std::string_view b);

// UTF-16 code units to UTF-8, unpaired surrogates becoming U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);
std::u16string utf8_to_utf16(std::string_view text);

}  // namespace tarvex
