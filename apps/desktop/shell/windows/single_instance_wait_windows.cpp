/*
 * Polls every 100 ms until the named mutex can no longer be opened, or the limit passes.
 */
#include <windows.h>

#include <string>
#include <thread>

#include "apps/desktop/shell/single_instance_wait.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::shell {

bool wait_until_single_instance_free(std::string_view name, std::chrono::milliseconds limit) {
  // The guard's mutex lives as long as the instance that made it.
  const std::wstring mutex_name = L"Local\\Tarvex.SingleInstance." + to_wide(name);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, mutex_name.c_str());
    if (mutex == nullptr) return true;
    // Closed before the sleep, since a handle held here would itself keep the mutex alive.
    CloseHandle(mutex);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace tarvex::shell
