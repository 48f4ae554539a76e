/*
 * Carries text between UTF-8 and Win32's wide strings, and puts system error codes into words. The
 * conversions reuse the shared UTF-16 functions, which works because wchar_t is 16 bits wide on
 * Windows.
 */
#include "engine/common/windows/win_text.hpp"

#include "engine/common/utf8.hpp"

namespace tarvex {

std::wstring to_wide(std::string_view text) {
  const std::u16string units = utf8_to_utf16(text);
  return std::wstring(units.begin(), units.end());
}

std::string to_utf8(std::wstring_view text) {
  return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::optional<std::string> to_utf8_strict(std::wstring_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A good pair is skipped whole, so a low surrogate that the loop meets by itself is known to
      // be unpaired.
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    }
  }
  return to_utf8(text);
}

std::string os_error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  // The system allocates the text and stores its address in `buffer`, hence the cast and the
  // LocalFree below. Inserts such as %1 stay as they are, since no arguments are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message = length ? std::wstring(buffer, length) : std::wstring();
  if (buffer) LocalFree(buffer);
  // System messages usually end in a line break, which would part the text from its code.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  if (message.empty()) message = L"Unknown error";
  return to_utf8(message) + " (os error " + std::to_string(code) + ")";
}

}  // namespace tarvex
