/*
 * Asks Windows for its system folder and appends the file name after a backslash.
 */
#include "engine/common/windows/system_path.hpp"

#include <windows.h>

namespace tarvex {

std::wstring system_file_path(std::wstring_view file_name) {
  std::wstring folder(MAX_PATH, L'\0');
  for (;;) {
    const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length == 0) return {};
    if (length < folder.size()) {
      folder.resize(length);
      break;
    }
    // For a buffer too small, the length includes the terminating null, so the next try has room.
    folder.resize(length);
  }
  if (!folder.empty() && folder.back() != L'\\') folder.push_back(L'\\');
  folder.append(file_name);
  return folder;
}

}  // namespace tarvex
