/*
 * Fills the buffer through BCryptGenRandom in chunks, since that call takes a 32-bit length and a
 * span can be longer. An empty buffer succeeds without a call.
 */
#include "engine/common/secure_random.hpp"

#include <limits>

#include <windows.h>
#include <bcrypt.h>

namespace tarvex {

bool fill_secure_random(std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const std::size_t left = buffer.size() - filled;
    const ULONG chunk = left > std::numeric_limits<ULONG>::max() ? std::numeric_limits<ULONG>::max()
                                                                 : static_cast<ULONG>(left);
    // The system-preferred generator needs no algorithm handle.
    const NTSTATUS status =
        BCryptGenRandom(nullptr, buffer.data() + filled, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // Success codes of an NTSTATUS are zero or positive; warnings and errors are negative.
    if (status < 0) return false;
    filled += chunk;
  }
  return true;
}

}  // namespace tarvex
