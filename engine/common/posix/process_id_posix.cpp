/*
 * Answers getpid as the unsigned 32-bit number that the shared header declares.
 */
#include <unistd.h>

#include "engine/common/process_id.hpp"

namespace tarvex {

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(getpid()); }

}  // namespace tarvex
