#pragma once

#include <cstddef>
#include <functional>

namespace tarvex {

// Runs `work` on a new thread with the given stack size and waits for it.
// False when the thread cannot be created.
bool run_on_sized_thread(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace tarvex
