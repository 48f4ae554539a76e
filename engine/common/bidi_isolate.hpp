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

}  // namespace tarvex
