/*
 * Reads a variable as UTF-16 into a buffer that grows until the value fits, then converts it
 * strictly to UTF-8.
 */
#include <windows.h>

#include "engine/common/environment.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex {

std::optional<std::string> environment_variable(const char* name) {
  const std::wstring wide_name = to_wide(name);
  std::wstring value(256, L'\0');
  for (;;) {
    // An empty value also answers length 0; the last error, cleared here first, tells it from an
    // unset one.
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      break;
    }
    value.resize(length);
  }
  return to_utf8_strict(value);
}

}  // namespace tarvex
