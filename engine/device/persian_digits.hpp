#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex::engine {

// Every ASCII digit replaced by its Persian digit (U+06F0..U+06F9).
std::string persian_digits(std::string_view text);

// n in plain decimal with Persian digits.
std::string persian_number(std::uint64_t n);

// A plain decimal text of ASCII digits, written with Persian digits.
std::string format_persian_number(std::string_view digits);

// "{n} گیگابایت" for whole gigabytes, else "{n} مگابایت".
std::string format_ram(std::uint64_t megabytes);

}  // namespace tarvex::engine
