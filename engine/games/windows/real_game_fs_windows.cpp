/*
 * Gives the game scan its view of the disk through Win32 calls. A call that fails yields an empty
 * list, nothing or false, so one unreadable folder or file need not stop a scan.
 */
#include <windows.h>

#include "engine/common/utf8.hpp"
#include "engine/common/windows/unique_handle.hpp"
#include "engine/common/windows/win_text.hpp"
#include "engine/games/game_fs.hpp"
#include "engine/games/game_path.hpp"

namespace tarvex::engine {
namespace {

// Search handles must be closed with FindClose, not CloseHandle, hence an owner of their own.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

std::vector<std::string> RealGameFs::read_dir(std::string_view folder) {
  std::vector<std::string> entries;
  // An empty folder name is refused before a pattern is built from it.
  if (folder.empty()) return entries;
  const std::wstring pattern = to_wide(join_game_path(folder, "*"));
  WIN32_FIND_DATAW data{};
  FindHandle find(
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (find.get() == INVALID_HANDLE_VALUE) return entries;
  // The opening call has already filled data with the first entry, so the body runs before
  // FindNextFileW; a while loop would lose that entry.
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    // Names that have no strict UTF-8 form are left out, and the others are returned joined to the
    // folder.
    if (const auto text = to_utf8_strict(name)) entries.push_back(join_game_path(folder, *text));
  } while (FindNextFileW(find.get(), &data));
  return entries;
}

std::optional<std::string> RealGameFs::read_to_string(std::string_view file) {
  const std::wstring path = to_wide(file);
  // Sharing read, write and delete lets the file open even while another program holds it for
  // writing.
  UniqueHandle handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) return std::nullopt;
  // Only files on disk: a pipe or a device could block the scan.
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle.get(), &size) || size.QuadPart < 0 ||
      static_cast<std::uint64_t>(size.QuadPart) > k_max_game_file_bytes) {
    return std::nullopt;
  }
  // Read to the end, one byte past the cap at most: the file may grow meanwhile.
  std::string bytes;
  // The size has passed the cap check, so this reservation is bounded.
  bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle.get(), chunk, sizeof chunk, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    bytes.append(chunk, got);
    if (bytes.size() > k_max_game_file_bytes) return std::nullopt;
  }
  if (!is_valid_utf8(bytes)) return std::nullopt;
  return bytes;
}

bool RealGameFs::exists(std::string_view path) {
  if (path.empty()) return false;
  // Directories count here too, unlike in is_existing_file.
  return GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace tarvex::engine
