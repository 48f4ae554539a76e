#pragma once

#include <windows.h>

namespace tarvex::testing {

// Wine's ntdll exports wine_get_version; Windows' does not. Tests whose
// effects would change a real machine run only under Wine.
inline bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace tarvex::testing
