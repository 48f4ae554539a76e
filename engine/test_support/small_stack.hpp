#pragma once

#include <cstddef>
#include <functional>

namespace tarvex::testing {

// Far below the main thread's stack, so a recursion that only fits there
// overflows at once.
inline constexpr std::size_t k_small_stack_bytes = 256 * 1024;

// Runs `work` to its end on a new thread with a stack of `stack_bytes`;
// answers false when no such thread could be started.
bool run_on_small_stack(const std::function<void()>& work, std::size_t stack_bytes = k_small_stack_bytes);

}  // namespace tarvex::testing
