#pragma once

#include <cstddef>
#include <functional>

#include "engine/common/sized_thread.hpp"

namespace tarvex::testing {

// Far below the main thread's stack, so a recursion that only fits there
// overflows at once.
inline constexpr std::size_t k_small_stack_bytes = 256 * 1024;

// Runs `work` to its end on a new thread with a small stack; answers false
// when no such thread could be started.
inline bool run_on_small_stack(const std::function<void()>& work) {
  return run_on_sized_thread(k_small_stack_bytes, work);
}

}  // namespace tarvex::testing
