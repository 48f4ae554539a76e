#include <windows.h>

#include <vector>

#include "engine/common/windows/unique_handle.hpp"
#include "engine/common/windows/win_text.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/save_hook.hpp"

namespace tarvex::engine {
namespace {

Error os_error(DWORD code) { return Error{os_error_text(code)}; }

// Creates the folder and every missing ancestor; an existing folder is fine.
DWORD create_folders(const std::filesystem::path& folder) {
  if (folder.empty()) return ERROR_SUCCESS;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
  }
  if (folder.has_parent_path() && folder.parent_path() != folder) {
    const DWORD parent = create_folders(folder.parent_path());
    if (parent != ERROR_SUCCESS) return parent;
  }
  if (CreateDirectoryW(folder.c_str(), nullptr)) return ERROR_SUCCESS;
  const DWORD code = GetLastError();
  return code == ERROR_ALREADY_EXISTS ? ERROR_SUCCESS : code;
}

// FileRenameInfoEx, which the headers declare only for newer targets than ours.
constexpr auto k_file_rename_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// The fallback when MoveFileExW is refused: rename by handle with replace,
// first with POSIX semantics (Windows 10 1709 and later), which replaces a
// target that readers hold open with delete sharing, then the classic way.
bool rename_by_handle(const std::filesystem::path& from, const std::filesystem::path& to) {
  UniqueHandle file(CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const std::wstring target = to.wstring();
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  memcpy(info->FileName, target.data(), info->FileNameLength);
  const auto size = static_cast<DWORD>(buffer.size());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  if (SetFileInformationByHandle(file.get(), k_file_rename_info_ex, info, size)) return true;
  info->Flags = 0;
  info->ReplaceIfExists = TRUE;
  return SetFileInformationByHandle(file.get(), FileRenameInfo, info, size) != 0;
}

// A reader or a virus scanner holding the target without delete sharing
// refuses the rename for a moment; these codes are worth another try.
bool is_transient(DWORD code) {
  return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

constexpr int k_rename_attempts = 20;
constexpr DWORD k_rename_pause_ms = 25;  // about half a second in all

DWORD rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  DWORD code = ERROR_SUCCESS;
  for (int attempt = 0; attempt < k_rename_attempts; ++attempt) {
    if (attempt > 0) Sleep(k_rename_pause_ms);
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return ERROR_SUCCESS;
    code = GetLastError();
    if (code == ERROR_ACCESS_DENIED && rename_by_handle(from, to)) return ERROR_SUCCESS;
    if (!is_transient(code)) return code;
  }
  return code;
}

// Writes, flushes and closes the temporary file; `created` tells whether it
// was made (a create-new open that fails finds another writer's file).
Status write_temp(const std::filesystem::path& temp, std::string_view bytes, bool& created) {
  UniqueHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return os_error(GetLastError());
  created = true;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    DWORD done = 0;
    if (!WriteFile(file.get(), bytes.data() + written, chunk, &done, nullptr)) {
      const DWORD code = GetLastError();
      if (code == ERROR_OPERATION_ABORTED) continue;
      return os_error(code);
    }
    if (done == 0) return Error{"failed to write whole buffer"};
    written += done;
  }
  if (!FlushFileBuffers(file.get())) return os_error(GetLastError());
  return {};
}

Status write_in_place(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) {
    const DWORD code = create_folders(path.parent_path());
    if (code != ERROR_SUCCESS) return os_error(code);
  }
  const std::filesystem::path temp = atomic_temp_path(path);
  bool created = false;
  Status status = write_temp(temp, bytes, created);
  if (status) status = save_hook_verdict(path);
  if (status) {
    const DWORD code = rename_over(temp, path);
    if (code == ERROR_SUCCESS) return {};
    status = os_error(code);
  }
  // A failed save leaves the target as it was and nothing beside it.
  if (created) (void)DeleteFileW(temp.c_str());
  return status;
}

}  // namespace

Status write_atomic(const std::filesystem::path& path, std::string_view bytes) {
  const Status written = write_in_place(path, bytes);
  if (!written) return unsaved_file_error(path, "written", written.error());
  return {};
}

}  // namespace tarvex::engine
