/*
 * Decodes the text into code points, maps each through a sorted table of runs and encodes the
 * result again.
 */
#include "engine/common/unicode_lower.hpp"

#include <algorithm>
#include <cstdint>

#include "engine/common/unicode_lower_table.hpp"
#include "engine/common/utf8.hpp"

namespace tarvex {
namespace {

std::uint32_t lower_code_point(std::uint32_t code_point) {
  const auto& runs = unicode_tables::k_lower_runs;
  auto run = std::upper_bound(runs.begin(), runs.end(), code_point,
                              [](std::uint32_t cp, const unicode_tables::LowerRun& r) { return cp < r.first; });
  if (run == runs.begin()) return code_point;
  --run;
  // A run covers only every stride-th code point from its first: with stride 2 from 0x100, 0x102
  // would be mapped and 0x101 kept.
  if (code_point > run->last || (code_point - run->first) % run->stride != 0) return code_point;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(code_point) + run->delta);
}

}  // namespace

std::string unicode_lower(std::string_view utf8) {
  // The decoding below checks nothing: it takes the length from the lead byte alone, which holds
  // only for valid UTF-8.
  const std::string text = is_valid_utf8(utf8) ? std::string(utf8) : sanitize_utf8(utf8);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
    i += length;
    // This lower-case form is two code points, which a run's single delta cannot express.
    if (cp == 0x130) {
      out += "i\xCC\x87";
      continue;
    }
    append_code_point(out, lower_code_point(cp));
  }
  return out;
}

}  // namespace tarvex
