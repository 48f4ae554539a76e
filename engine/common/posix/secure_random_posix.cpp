/*
 * Calls getrandom until the buffer is full, since one call may fill only part of it or be
 * interrupted by a signal.
 */
#include "engine/common/secure_random.hpp"

#include <cerrno>

#include <sys/random.h>

namespace tarvex {

bool fill_secure_random(std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = getrandom(buffer.data() + filled, buffer.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace tarvex
