#pragma once

#include <string>
#include <string_view>

namespace tarvex {

// The text between a first-strong isolate (U+2068) and its pop (U+2069): a
// Latin name, path or version set in a Persian sentence keeps its own
// direction, and the Persian digits after it stay with their Persian words
// instead of joining its left-to-right run.
inline std::string bidi_isolated(std::string_view text) {
  std::string out = "\xE2\x81\xA8";
  out.append(text);
  out.append("\xE2\x81\xA9");
  return out;
}

// The mark form of the isolate above, for renderers that draw U+2068 and
// U+2069 as boxes (the notification area's tooltip under Wine does): the
// text between two marks of its own first strong direction, U+200F when that
// is right to left and U+200E otherwise. A Persian name then keeps its digits
// and closing punctuation in a left-to-right line, and a Latin name its
// leading digits.
std::string bidi_marked(std::string_view text);

}  // namespace tarvex
