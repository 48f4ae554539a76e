#pragma once

#include <cstddef>

namespace tarvex::json {

// The deepest nesting of arrays and objects any read of outside JSON takes,
// far above the few levels of any document this program writes or accepts. A
// deeper one reads as malformed, so no recursion over a parsed value (tearing
// it down, copying it, writing it back as text) goes deeper than this.
inline constexpr std::size_t k_max_depth = 64;

}  // namespace tarvex::json
