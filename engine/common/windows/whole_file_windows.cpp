/*
 * Opens a file with full sharing and reads it in pieces of up to 64 KiB, stopping at its end or
 * one byte past the cap. Folders and devices are turned away before the first read with one fixed
 * message; other failures carry the system's own text.
 */
#include "engine/common/windows/whole_file_windows.hpp"

#include <algorithm>

#include "engine/common/whole_file.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex {

UniqueHandle open_for_shared_read(const std::filesystem::path& path) {
  return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

namespace {

constexpr const char* k_not_regular = "not a regular file";

// Asks by path, since a folder that failed to open leaves no handle to query.
bool is_folder(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

Result<std::string> read_file_head(const std::filesystem::path& path, std::size_t max_bytes) {
  const UniqueHandle file = open_for_shared_read(path);
  if (!file) {
    // A folder cannot be opened as a file: Windows answers "access denied".
    const DWORD code = GetLastError();
    // `code` is taken before is_folder runs, whose own system call can change the last error.
    if (code == ERROR_ACCESS_DENIED && is_folder(path)) return Error{k_not_regular};
    return Error{os_error_text(code)};
  }
  // A device or a pipe in the file's place could be read without end.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return Error{k_not_regular};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) return Error{os_error_text(GetLastError())};
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Error{k_not_regular};
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    // Asks for one byte beyond the cap, to tell a full file from a longer one: with a cap of 100
    // and 100 bytes read, it asks for 1 more and gets it only if the file goes on.
    const DWORD wanted = static_cast<DWORD>(std::min(sizeof buffer, max_bytes + 1 - bytes.size()));
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, wanted, &read, nullptr)) return Error{os_error_text(GetLastError())};
    bytes.append(buffer, read);
    if (read == 0 || bytes.size() > max_bytes) return bytes;
  }
}

}  // namespace tarvex
