#include <windows.h>

#include <process.h>

#include <cstdint>

#include "engine/common/sized_thread.hpp"
#include "engine/common/windows/unique_handle.hpp"

namespace tarvex {
namespace {

unsigned __stdcall run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return 0;
}

}  // namespace

bool run_on_sized_thread(std::size_t stack_bytes, const std::function<void()>& work) {
  // The size is the reserve, not the commit, so 8 MiB costs only what is used.
  const std::uintptr_t raw =
      _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), run_work,
                     const_cast<std::function<void()>*>(&work), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (raw == 0) return false;
  UniqueHandle thread(reinterpret_cast<HANDLE>(raw));
  WaitForSingleObject(thread.get(), INFINITE);
  return true;
}

}  // namespace tarvex
