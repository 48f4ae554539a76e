/*
 * Declares the call that answers the running process's id.
 */
#pragma once

#include <cstdint>

namespace tarvex {

std::uint32_t current_process_id();

}  // namespace tarvex
