/*
 * Rewrites ASCII digits as Persian ones byte by byte, leaving other UTF-8 bytes alone, and builds
 * number and RAM texts on top of that.
 */
#include "engine/device/persian_digits.hpp"

#include "engine/device/device_texts.hpp"

namespace tarvex::engine {

std::string persian_digits(std::string_view text) {
  std::string out;
  // A digit grows from one byte to two, so double the input is enough.
  out.reserve(text.size() * 2);
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      // U+06F0 + d is DB B0+d in UTF-8.
      out.push_back(static_cast<char>(0xDB));
      out.push_back(static_cast<char>(0xB0 + (c - '0')));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string persian_number(std::uint64_t n) { return persian_digits(std::to_string(n)); }

std::string format_persian_number(std::string_view digits) { return persian_digits(digits); }

std::string format_ram(std::uint64_t megabytes) {
  // 0 and 16236 (remainder 876) both stay in megabytes.
  if (megabytes >= 1024 && megabytes % 1024 == 0) {
    return persian_number(megabytes / 1024) + " " + device_texts::gigabyte;
  }
  return persian_number(megabytes) + " " + device_texts::megabyte;
}

}  // namespace tarvex::engine
