/*
 * Checks that bidi_marked puts the same mark at both ends, chosen by the first strong letter; text
 * without one, such as "1234" or an empty string, gets the left-to-right mark.
 */
#include "engine/common/bidi_isolate.hpp"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(BidiMarked, EachSideGetsTheMarkOfTheTextsFirstStrongLetter) {
  struct Row {
    const char* input;
    const char* expected;
  };
  const Row rows[] = {
      {"Apex Legends", "\u200EApex Legends\u200E"},
      {"7 Days to Die", "\u200E7 Days to Die\u200E"},
      {"بازی من", "\u200Fبازی من\u200F"},
      // Digits, punctuation and spaces before the first letter do not decide.
      {"۲۰۴۸ (بازی)", "\u200F۲۰۴۸ (بازی)\u200F"},
      {"«Über»", "\u200E«Über»\u200E"},
      {"Сталкер 2", "\u200EСталкер 2\u200E"},
      {"1234", "\u200E1234\u200E"},
      {"", "\u200E\u200E"},
  };
  for (const Row& row : rows) EXPECT_EQ(bidi_marked(row.input), row.expected) << row.input;
}

}  // namespace
}  // namespace tarvex
