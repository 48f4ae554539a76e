/*
 * Runs work on a thread of the given stack size and waits for its end, which keeps the pointer to
 * it valid.
 */
#include <windows.h>

#include "engine/common/windows/unique_handle.hpp"
#include "engine/test_support/small_stack.hpp"

namespace tarvex::testing {
namespace {

DWORD WINAPI run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return 0;
}

}  // namespace

bool run_on_small_stack(const std::function<void()>& work, std::size_t stack_bytes) {
  // Without the flag the size would be the initial commit, not the reserved limit.
  const UniqueHandle thread(CreateThread(nullptr, stack_bytes, run_work, const_cast<std::function<void()>*>(&work),
                                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  return thread && WaitForSingleObject(thread.get(), INFINITE) == WAIT_OBJECT_0;
}

}  // namespace tarvex::testing
