#include "engine/tweaks/host/windows/system_folder.hpp"

#include <vector>

namespace tarvex::engine {

std::optional<std::wstring> system_file(std::wstring_view file_name) {
  std::vector<wchar_t> folder(MAX_PATH);
  for (;;) {
    const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length == 0) return std::nullopt;
    if (length < folder.size()) {
      std::wstring path(folder.data(), length);
      if (path.back() != L'\\') path += L'\\';
      path += file_name;
      return path;
    }
    folder.resize(length + 1);
  }
}

SystemLibrary SystemLibrary::load(std::wstring_view file_name) {
  SystemLibrary library;
  const std::optional<std::wstring> path = system_file(file_name);
  if (!path) return library;
  // The full path names the DLL itself; the flag keeps its own dependencies
  // to the system folder as well.
  library.module_.reset(LoadLibraryExW(path->c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  return library;
}

}  // namespace tarvex::engine
