#pragma once

#include <chrono>
#include <cstdint>

namespace tarvex::engine {

// Unix seconds of now; 0 while the clock stands before 1970.
inline std::uint64_t clean_unix_now() {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

}  // namespace tarvex::engine
