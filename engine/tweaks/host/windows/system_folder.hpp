#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/tweaks/host/windows/win32_handles.hpp"

namespace tarvex::engine {

// The full path of a file in the Windows system folder. An elevated process
// must never take a DLL or program from the current or search path, where
// another user could have planted a copy.
std::optional<std::wstring> system_file(std::wstring_view file_name);

// A system DLL loaded from the system folder by full path, released when
// the value goes; empty when it cannot be loaded.
class SystemLibrary {
 public:
  static SystemLibrary load(std::wstring_view file_name);

  explicit operator bool() const { return static_cast<bool>(module_); }

  // The entry point as the given function pointer type; null when this
  // Windows (or Wine) does not export it.
  template <class Function>
  Function function(const char* name) const {
    if (!module_) return nullptr;
    const FARPROC address = GetProcAddress(module_.get(), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
  }

 private:
  ModuleHandle module_;
};

}  // namespace tarvex::engine
