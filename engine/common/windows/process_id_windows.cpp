/*
 * Answers GetCurrentProcessId, whose DWORD already has the declared 32 bits.
 */
#include <windows.h>

#include "engine/common/process_id.hpp"

namespace tarvex {

std::uint32_t current_process_id() { return GetCurrentProcessId(); }

}  // namespace tarvex
