/*
 * Reads memory figures and sends memory-list commands through Windows calls, turning a failed call
 * into false or nothing. Windows accepts the commands only from a token with the profile privilege
 * enabled, so enable_profile_privilege comes first; its effect stays with the process token, not
 * with the object.
 */
#include "engine/tweaks/groups/windows/windows_memory_lists.hpp"

#include <windows.h>
#include <psapi.h>

#include "engine/common/windows/unique_handle.hpp"
#include "engine/tweaks/groups/windows/nt_native.hpp"

namespace tarvex::engine {

bool WindowsMemoryLists::enable_profile_privilege() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return false;
  const UniqueHandle token(raw);
  TOKEN_PRIVILEGES privileges{};
  if (!LookupPrivilegeValueW(nullptr, L"SeProfileSingleProcessPrivilege", &privileges.Privileges[0].Luid)) {
    return false;
  }
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  const BOOL adjusted = AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
  // The call succeeds even when the privilege is not held; only the last
  // error tells ERROR_NOT_ALL_ASSIGNED apart.
  const DWORD error = GetLastError();
  // Both halves count: the call must work and the error, read straight after it, must be clear.
  return adjusted && error == ERROR_SUCCESS;
}

std::optional<std::int32_t> WindowsMemoryLists::send_memory_list_command(MemoryListCommand command) {
  const auto call = nt::ntdll_export<nt::NtSetSystemInformationFn>("NtSetSystemInformation");
  if (call == nullptr) return std::nullopt;
  ULONG number = static_cast<ULONG>(command);
  // Hands on the raw status, where 0 is success; nothing means the export was not found.
  return call(nt::k_system_memory_list_information, &number, sizeof number);
}

std::optional<MemoryStatus> WindowsMemoryLists::memory_status() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
  return MemoryStatus{status.ullAvailPhys, status.ullTotalPhys};
}

std::optional<std::uint64_t> WindowsMemoryLists::system_cache_bytes() {
  PERFORMANCE_INFORMATION info{};
  info.cb = sizeof info;
  if (!GetPerformanceInfo(&info, sizeof info)) return std::nullopt;
  // SystemCache counts pages. Widening before the multiplication keeps a 32-bit build from
  // overflowing: 1048576 pages of 4096 bytes are 4 GiB.
  return static_cast<std::uint64_t>(info.SystemCache) * info.PageSize;
}

}  // namespace tarvex::engine
