#include "engine/common/bidi_isolate.hpp"

#include "engine/common/utf8.hpp"

namespace tarvex {
namespace {

enum class Direction { none, left_to_right, right_to_left };

// The letters of the scripts a game name is written in decide; digits,
// punctuation, symbols and combining marks pass.
Direction strong_direction(char32_t cp) {
  if ((cp >= U'A' && cp <= U'Z') || (cp >= U'a' && cp <= U'z')) return Direction::left_to_right;
  if (cp >= 0x00C0 && cp <= 0x024F && cp != 0x00D7 && cp != 0x00F7) return Direction::left_to_right;
  if (cp >= 0x0370 && cp <= 0x052F) return Direction::left_to_right;  // Greek, Cyrillic
  if (cp >= 0x05D0 && cp <= 0x05EA) return Direction::right_to_left;  // Hebrew letters
  if ((cp >= 0x0620 && cp <= 0x064A) || (cp >= 0x066E && cp <= 0x06D3) || cp == 0x06D5 ||
      (cp >= 0x06FA && cp <= 0x06FF))
    return Direction::right_to_left;  // Arabic letters, Persian ones included
  if ((cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFC)) return Direction::right_to_left;
  return Direction::none;
}

}  // namespace

std::string bidi_marked(std::string_view text) {
  const char* mark = "\xE2\x80\x8E";  // U+200E
  for (const char32_t cp : utf8_code_points(text)) {
    const Direction direction = strong_direction(cp);
    if (direction == Direction::none) continue;
    if (direction == Direction::right_to_left) mark = "\xE2\x80\x8F";  // U+200F
    break;
  }
  std::string out = mark;
  out.append(text);
  out.append(mark);
  return out;
}

}  // namespace tarvex
