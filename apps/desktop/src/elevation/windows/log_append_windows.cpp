#include <windows.h>

#include <algorithm>

#include "apps/desktop/src/elevation/log_append.hpp"
#include "engine/common/windows/unique_handle.hpp"

namespace tarvex::app {

bool append_to_file(const std::filesystem::path& path, std::string_view bytes) noexcept {
  // FILE_APPEND_DATA alone makes every write land at the end, also when
  // several writers have the file open at once.
  UniqueHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace tarvex::app
