#pragma once

// The two native calls of ntdll.dll that Windows leaves out of its regular
// headers, declared from their documented signatures.

#include <windows.h>

namespace tarvex::engine::nt {

using NtStatus = LONG;

// NtSetTimerResolution(DesiredResolution, SetResolution, CurrentResolution):
// resolutions in 100-nanosecond units; SetResolution FALSE withdraws the
// process's request.
using NtSetTimerResolutionFn = NtStatus(NTAPI*)(ULONG desired_resolution, BOOLEAN set_resolution,
                                                ULONG* current_resolution);

// NtSetSystemInformation(SystemInformationClass, SystemInformation, SystemInformationLength).
using NtSetSystemInformationFn = NtStatus(NTAPI*)(ULONG information_class, void* information, ULONG length);

// SystemMemoryListInformation: the information is a 4-byte command number.
inline constexpr ULONG k_system_memory_list_information = 80;

// Looks one export of the already-mapped ntdll.dll up by the module's full
// system path, afresh on each call; null when the module or export is missing.
FARPROC ntdll_proc(const char* name);

template <class Fn>
Fn ntdll_export(const char* name) {
  // Through the generic function type, which converts to any other.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(ntdll_proc(name)));
}

}  // namespace tarvex::engine::nt
