/*
 * Resolves ntdll exports without loading anything: an unreadable system path, an unmapped module
 * and an unknown export each give null.
 */
#include "engine/tweaks/groups/windows/nt_native.hpp"

#include "engine/common/windows/system_path.hpp"

namespace tarvex::engine::nt {

FARPROC ntdll_proc(const char* name) {
  const std::wstring path = system_file_path(L"ntdll.dll");
  if (path.empty()) return nullptr;
  HMODULE module = GetModuleHandleW(path.c_str());
  if (module == nullptr) return nullptr;
  return GetProcAddress(module, name);
}

}  // namespace tarvex::engine::nt
