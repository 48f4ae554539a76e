/*
 * Checks the digit conversion and the number and RAM texts against literal Persian strings.
 */
#include "engine/device/persian_digits.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tarvex::engine {
namespace {

TEST(PersianDigits, ReplacesOnlyAsciiDigits) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"23H2", "۲۳H۲"},
      {"build", "build"},
      {"", ""},
      {"0123456789", "۰۱۲۳۴۵۶۷۸۹"},
      {"ویندوز 11", "ویندوز ۱۱"},
      {"٣", "٣"},  // Arabic-Indic digits stay as they are
  };
  for (const auto& c : cases) EXPECT_EQ(persian_digits(c.input), c.expected) << c.input;
}

TEST(PersianDigits, Numbers) {
  EXPECT_EQ(persian_number(0), "۰");
  EXPECT_EQ(persian_number(19041), "۱۹۰۴۱");
  // The largest 64-bit value has 20 digits and must come through without sign or overflow.
  EXPECT_EQ(persian_number(std::numeric_limits<std::uint64_t>::max()), "۱۸۴۴۶۷۴۴۰۷۳۷۰۹۵۵۱۶۱۵");
  // The text route and the number route have to agree.
  EXPECT_EQ(format_persian_number("19041"), persian_number(19041));
}

// 16236 lies just below 16 gigabytes and must not be rounded; 512 and 0 cover sizes under one
// gigabyte.
TEST(PersianDigits, FormatRam) {
  const struct {
    std::uint64_t megabytes;
    const char* expected;
  } cases[] = {
      {1024, "۱ گیگابایت"},
      {16384, "۱۶ گیگابایت"},
      {16236, "۱۶۲۳۶ مگابایت"},
      {512, "۵۱۲ مگابایت"},
      {0, "۰ مگابایت"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_ram(c.megabytes), c.expected) << c.megabytes;
}

}  // namespace
}  // namespace tarvex::engine
