#pragma once

#include <cstdint>
#include <span>

namespace tarvex {

// Fills the buffer from the operating system's cryptographic random source.
// False when the source fails; the buffer's content is then unspecified and
// must not be used.
bool fill_secure_random(std::span<std::uint8_t> buffer);

}  // namespace tarvex
