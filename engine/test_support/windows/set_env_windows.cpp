/*
 * Changes this process's Win32 environment: a null value pointer deletes the variable, whereas an
 * empty text is passed on as a value.
 */
#include <windows.h>

#include "engine/common/windows/win_text.hpp"
#include "engine/test_support/scoped_env.hpp"

namespace tarvex::testing {

void set_env(const std::string& name, const std::optional<std::string>& value) {
  const std::wstring wide_name = to_wide(name);
  if (value) {
    SetEnvironmentVariableW(wide_name.c_str(), to_wide(*value).c_str());
  } else {
    SetEnvironmentVariableW(wide_name.c_str(), nullptr);
  }
}

}  // namespace tarvex::testing
