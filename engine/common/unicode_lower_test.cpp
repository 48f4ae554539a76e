/*
 * Checks unicode_lower on literal pairs from several scripts and on a stray invalid byte.
 */
#include "engine/common/unicode_lower.hpp"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(UnicodeLower, LowersEveryScriptWithCase) {
  struct Row {
    const char* input;
    const char* expected;
  };
  // The last row holds the Kelvin and Ohm signs, whose lower-case forms are shorter in UTF-8:
  // three bytes become one and two.
  const Row rows[] = {
      {"", ""},
      {"DESKTOP-7Q\\Ali", "desktop-7q\\ali"},
      {"ÄÖÜ ÀÞ ß", "äöü àþ ß"},
      {"ĀĂĄ ŸŹ", "āăą ÿź"},
      {"ИВАН Ё", "иван ё"},
      {"ΑΒΓ Ω", "αβγ ω"},
      {"ԱՐԱՄ", "արամ"},
      {"İstanbul", "i\u0307stanbul"},
      {"ＡＢＣ", "ａｂｃ"},
      {"\U00010400\U0001E900", "\U00010428\U0001E922"},
      {"روزبه", "روزبه"},
      {"already lower ١٢", "already lower ١٢"},
      {"K\u212A\u2126", "kk\u03C9"},
  };
  for (const Row& row : rows) EXPECT_EQ(unicode_lower(row.input), row.expected) << row.input;
}

TEST(UnicodeLower, InvalidBytesBecomeReplacementCharacters) {
  // The literals are split before the b, which a hex escape would otherwise take in as another
  // digit.
  EXPECT_EQ(unicode_lower("A\xFF" "B"), "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace tarvex
