#include "engine/common/windows/whole_file_windows.hpp"

#include "engine/common/whole_file.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex {

UniqueHandle open_for_shared_read(const std::filesystem::path& path) {
  return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

Result<std::string> read_file_bytes(const std::filesystem::path& path) {
  const UniqueHandle file = open_for_shared_read(path);
  if (!file) return Error{os_error_text(GetLastError())};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) return Error{os_error_text(GetLastError())};
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Error{"not a regular file"};
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return Error{os_error_text(GetLastError())};
    if (read == 0) return bytes;
    bytes.append(buffer, read);
  }
}

}  // namespace tarvex
