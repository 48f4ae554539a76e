#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

// UTF-8 to the NUL-terminated UTF-16 that Win32 takes.
std::wstring to_wide(std::string_view text);

// UTF-16 from Win32 to UTF-8; unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view text);

// Nothing when the text holds an unpaired surrogate (not valid Unicode).
std::optional<std::string> to_utf8_strict(std::wstring_view text);

// "{system message} (os error {code})", the form every saved error takes.
std::string os_error_text(DWORD code);

}  // namespace tarvex
