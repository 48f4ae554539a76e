/*
 * Lists and deletes files in Windows folders through open handles, and reports which system and
 * profile folders exist. A caller probes a folder for its canonical path and hands that to
 * open_target; the directory it gets back lists entries, opens subfolders and removes files. The
 * target's root travels down with every subfolder, and each opened child or file must resolve to a
 * path inside it. Protected folders come from system calls and the machine registry and are
 * resolved the same way, so the two kinds of path can be compared. Failures come back as null,
 * false or an empty result.
 */
#include <windows.h>

#include <cstdint>
#include <string>

#include "engine/cleaner/clean_fs.hpp"
#include "engine/common/windows/unique_handle.hpp"

namespace tarvex::engine {
namespace {

namespace fs = std::filesystem;

// Sharing delete as well as read and write lets an open succeed beside programs that already hold
// such access, and lets them go on renaming or deleting meanwhile.
constexpr DWORD k_share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// CreateFileW opens a directory only with backup semantics; the reparse flag makes it open a link
// itself instead of the link's destination.
constexpr DWORD k_no_follow = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

// FileDispositionInfoEx (21); the headers declare it only for newer targets.
constexpr auto k_file_disposition_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

// The \\?\ form lifts the MAX_PATH limit of deep temporary trees; it is only
// made from resolved paths, which hold no "." or ".." components.
std::wstring long_form(const fs::path& path) {
  std::wstring text = path.native();
  for (auto& ch : text) {
    if (ch == L'/') ch = L'\\';
  }
  // The longer prefix is tested first because it also begins with two backslashes. C:\Temp becomes
  // \\?\C:\Temp, and \\srv\share\a becomes \\?\UNC\srv\share\a.
  if (text.rfind(L"\\\\?\\", 0) == 0) return text;
  if (text.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + text.substr(2);
  return L"\\\\?\\" + text;
}

// The handle's fully resolved path, without the \\?\ prefix.
std::optional<fs::path> final_path(HANDLE handle) {
  std::wstring buffer(MAX_PATH, L'\0');
  // A successful call returns the length without the terminator, so below the buffer size; a short
  // buffer gets the size needed instead. A rename between calls can lengthen the path again, hence
  // more than one retry and a limit on them.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      // The UNC form must be tested before the general prefix it contains: \\?\UNC\srv\share loses
      // eight characters and regains two backslashes, giving \\srv\share.
      if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0) return fs::path(L"\\\\" + buffer.substr(8));
      if (buffer.rfind(L"\\\\?\\", 0) == 0) return fs::path(buffer.substr(4));
      return fs::path(buffer);
    }
    buffer.assign(length + 1, L'\0');
  }
  return std::nullopt;
}

struct HandleAttributes {
  DWORD attributes = 0;
  DWORD reparse_tag = 0;
};

std::optional<HandleAttributes> attributes_of(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof(info))) {
    return HandleAttributes{info.FileAttributes, info.ReparseTag};
  }
  BY_HANDLE_FILE_INFORMATION basic{};
  if (!GetFileInformationByHandle(handle, &basic)) return std::nullopt;
  // Without the tag, any reparse point counts as a link.
  return HandleAttributes{basic.dwFileAttributes, IO_REPARSE_TAG_SYMLINK};
}

// Surrogate tags, such as those of symlinks and junctions, stand for another path; other reparse
// points count as ordinary entries. Testing the attribute first keeps the symlink tag that
// attributes_of fills in as a fallback from turning a plain file into a link.
bool is_name_surrogate(const HandleAttributes& info) {
  return (info.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(info.reparse_tag);
}

// Ordinal comparison that ignores case, so the result does not change with the user's locale.
bool same_text(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// Opens a folder itself, never what a reparse point names.
UniqueHandle open_folder_no_follow(const fs::path& path) {
  UniqueHandle handle(CreateFileW(long_form(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                  k_share_all, nullptr, OPEN_EXISTING, k_no_follow, nullptr));
  if (!handle) return {};
  const auto info = attributes_of(handle.get());
  // The checks read the open handle, so they describe the very object later calls will use, even
  // if the name has since come to mean something else. Unreadable attributes count as a refusal.
  if (!info || (info->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || is_name_surrogate(*info)) return {};
  return handle;
}

// Compares whole components, so C:\Temp2 is not inside C:\Temp although its text starts the same
// way. A path counts as inside itself.
bool path_inside(const fs::path& root, const fs::path& path) {
  auto p = path.begin();
  for (auto q = root.begin(); q != root.end(); ++q, ++p) {
    // A root written with a trailing separator ends in an empty component, which has no
    // counterpart in C:\Temp\x and must not be compared.
    if (q->empty() && std::next(q) == root.end()) break;
    if (p == path.end() || !same_text(q->native(), p->native())) return false;
  }
  return true;
}

// One folder of a walk, opened without following reparse points; its
// resolved path was checked to lie inside the target folder.
class WindowsDirectory final : public CleanDirectory {
 public:
  // Takes over the handle. The path is this folder's own and the base for child names; the root
  // stays that of the target at any depth.
  WindowsDirectory(UniqueHandle handle, fs::path path, fs::path root)
      : handle_(std::move(handle)), path_(std::move(path)), root_(std::move(root)) {}

  std::optional<std::vector<CleanEntry>> list() override {
    // Elements of 64 bits give the buffer the alignment the directory records need; 8192 of them
    // make 64 KiB.
    std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
    std::vector<CleanEntry> entries;
    // The first call restarts the enumeration, so listing again on the same handle begins at the
    // top; later calls continue where the last one stopped.
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    for (;;) {
      if (!GetFileInformationByHandleEx(handle_.get(), kind, buffer.data(),
                                        static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t)))) {
        if (GetLastError() == ERROR_NO_MORE_FILES) return entries;
        // A failure on the first call means the folder could not be read at all, which differs
        // from an empty list. A later failure keeps the entries gathered so far.
        if (kind == FileIdBothDirectoryRestartInfo) return std::nullopt;
        return entries;
      }
      kind = FileIdBothDirectoryInfo;
      const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
      for (std::size_t offset = 0;;) {
        const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + offset);
        // The name has no terminator and its length is in bytes: 10 bytes are 5 characters.
        std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
        if (name != L"." && name != L"..") entries.push_back(entry_of(*info, std::move(name)));
        if (info->NextEntryOffset == 0) break;
        // Offsets are relative to the current record, not to the buffer. Zero marks the last
        // record, after which the outer loop asks for the next batch.
        offset += info->NextEntryOffset;
      }
    }
  }

  std::unique_ptr<CleanDirectory> open_child(const fs::path& name) override {
    UniqueHandle child = open_folder_no_follow(path_ / name);
    if (!child) return nullptr;
    const std::optional<fs::path> resolved = final_path(child.get());
    // The open went through a path, so a parent replaced by a link in the meantime shows up here
    // as a resolved path outside the root.
    if (!resolved || !path_inside(root_, *resolved)) return nullptr;
    return std::make_unique<WindowsDirectory>(std::move(child), *resolved, root_);
  }

  // Deletes through a handle opened on the entry itself and checked to lie
  // inside the target, so neither a reparse point nor a folder swapped in
  // above it can aim the delete elsewhere.
  bool remove_file(const fs::path& name) override {
    const std::wstring path = long_form(path_ / name);
    UniqueHandle file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, k_share_all,
                                  nullptr, OPEN_EXISTING, k_no_follow, nullptr));
    // Write access to attributes is needed only by the read-only fallback below. A file may grant
    // deletion but not that right, so the second try does without it.
    if (!file && GetLastError() == ERROR_ACCESS_DENIED) {
      file.reset(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, k_share_all, nullptr, OPEN_EXISTING,
                             k_no_follow, nullptr));
    }
    if (!file) return false;
    const auto info = attributes_of(file.get());
    // Directories are refused. A file symlink gets past this test, and since it was opened without
    // following, the delete takes the link and leaves its destination.
    if (!info || (info->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    const std::optional<fs::path> resolved = final_path(file.get());
    if (!resolved || !path_inside(root_, *resolved)) return false;

    // POSIX semantics take the name out of the folder once this handle closes, even while other
    // handles stay open, and the read-only flag needs no separate change.
    FILE_DISPOSITION_INFO_EX disposition{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                         FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
    if (SetFileInformationByHandle(file.get(), k_file_disposition_info_ex, &disposition, sizeof(disposition))) {
      return true;
    }
    // Systems without the extended disposition: clear the read-only
    // attribute, mark for deletion, and put the attribute back on failure.
    const bool read_only = (info->attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only && !set_attributes(file.get(), info->attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) return false;
    FILE_DISPOSITION_INFO plain{TRUE};
    // The plain form only marks the file; it disappears when the last handle to it closes, this
    // one included.
    if (SetFileInformationByHandle(file.get(), FileDispositionInfo, &plain, sizeof(plain))) return true;
    if (read_only) (void)set_attributes(file.get(), info->attributes);
    return false;
  }

 private:
  static CleanEntry entry_of(const FILE_ID_BOTH_DIR_INFO& info, std::wstring name) {
    CleanEntry entry;
    entry.name = fs::path(std::move(name));
    // With the reparse attribute set, the listing's EaSize field holds the tag.
    if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(info.EaSize)) {
      // Decided before the directory attribute, which a junction also carries; otherwise a
      // junction would be listed as a folder to walk.
      entry.kind = CleanEntryKind::Link;
    } else if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      entry.kind = CleanEntryKind::Directory;
    } else {
      entry.kind = CleanEntryKind::File;
      // The size is signed in the record, so a negative value becomes 0 instead of a huge unsigned
      // number.
      entry.size = info.EndOfFile.QuadPart > 0 ? static_cast<std::uint64_t>(info.EndOfFile.QuadPart) : 0;
    }
    return entry;
  }

  static bool set_attributes(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO basic{};
    // Zero in this structure means leave unchanged, for the times as well as the attributes. A
    // file whose sole attribute is read-only (0x1) leaves 0 once that is cleared, so NORMAL is
    // written to make the change take effect.
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof(basic)) != 0;
  }

  UniqueHandle handle_;
  fs::path path_;
  fs::path root_;
};

std::optional<std::wstring> registry_text(const wchar_t* key, const wchar_t* value) {
  DWORD size = 0;
  // Both string types are accepted, and NOEXPAND returns %NAME% parts as stored instead of filling
  // them from the process environment.
  const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, flags, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0) {
    return std::nullopt;
  }
  // Sizes are in bytes. A reported 20 bytes gives 10 + 1 characters, so 22 bytes are offered to
  // the second call; the resize at the end cuts the terminator and padding.
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, flags, nullptr, text.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}

std::wstring windows_folder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const UINT length = GetSystemWindowsDirectoryW(buffer, MAX_PATH);
  // When the buffer is too small the call returns the size it needs, so a length at or above the
  // limit is treated as failure, giving an empty string.
  return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

// The registry's paths name %SystemDrive% and %SystemRoot%; they are filled
// from the system's own Windows folder, never from the environment, which an
// unelevated user sets.
std::wstring expand_system(std::wstring text) {
  const std::wstring root = windows_folder();
  const std::wstring drive = root.size() >= 2 ? root.substr(0, 2) : std::wstring();
  for (const auto& [name, value] :
       {std::pair{std::wstring(L"%SystemDrive%"), drive}, std::pair{std::wstring(L"%SystemRoot%"), root}}) {
    for (std::size_t i = 0; i + name.size() <= text.size();) {
      if (same_text(text.substr(i, name.size()), name)) {
        text.replace(i, name.size(), value);
        // Moves past the inserted value so that it is not searched again. With C:\Windows as the
        // root, %SystemDrive%\Users becomes C:\Users.
        i += value.size();
      } else {
        ++i;
      }
    }
  }
  return text;
}

// Resolved when it exists; otherwise as named.
fs::path resolved_or_named(const std::wstring& folder) {
  // Opened without the reparse flag, so links are followed and the result is the folder's real
  // location, comparable with canonical target paths.
  UniqueHandle handle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, k_share_all, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (handle) {
    if (auto resolved = final_path(handle.get())) return *resolved;
  }
  return fs::path(folder);
}

// Closes the key on every way out of the scope; copying is deleted so that one key is not closed
// twice.
struct RegistryKey {
  HKEY key = nullptr;
  RegistryKey() = default;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() {
    if (key) RegCloseKey(key);
  }
};

constexpr const wchar_t* k_profile_list = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

class WindowsCleanFileSystem final : public CleanFileSystem {
 public:
  CleanFolderProbe probe_folder(const fs::path& folder) override {
    CleanFolderProbe probe;
    if (folder.empty()) return probe;
    UniqueHandle followed(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, k_share_all, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!followed) return probe;
    probe.exists = true;
    // The first handle follows links and shows that something is there; this one looks at the
    // folder's own entry. If its attributes cannot be read it is reported as a link, without a
    // canonical path.
    UniqueHandle own(
        CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, k_share_all, nullptr, OPEN_EXISTING, k_no_follow, nullptr));
    const auto info = own ? attributes_of(own.get()) : std::nullopt;
    if (!info || is_name_surrogate(*info)) {
      probe.is_link = true;
      return probe;
    }
    probe.canonical = final_path(followed.get());
    return probe;
  }

  std::unique_ptr<CleanDirectory> open_target(const fs::path& canonical) override {
    UniqueHandle handle = open_folder_no_follow(canonical);
    if (!handle) return nullptr;
    const std::optional<fs::path> resolved = final_path(handle.get());
    // Containment both ways means the same path, apart from case and a trailing separator. A
    // folder that now resolves elsewhere is refused.
    if (!resolved || !path_inside(canonical, *resolved) || !path_inside(*resolved, canonical)) return nullptr;
    return std::make_unique<WindowsDirectory>(std::move(handle), canonical, canonical);
  }

  // A source that cannot be read is left out, so the list may be shorter. It may also hold
  // duplicates: in a 64-bit process ProgramFilesDir and ProgramW6432Dir usually name one folder.
  std::vector<fs::path> protected_folders() override {
    std::vector<fs::path> folders;
    const std::wstring windows = windows_folder();
    if (!windows.empty()) folders.push_back(resolved_or_named(windows));
    wchar_t system[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length > 0 && length < MAX_PATH) folders.push_back(resolved_or_named(std::wstring(system, length)));
    const wchar_t* current_version = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    for (const wchar_t* value : {L"ProgramFilesDir", L"ProgramFilesDir (x86)", L"ProgramW6432Dir"}) {
      if (auto folder = registry_text(current_version, value)) folders.push_back(resolved_or_named(*folder));
    }
    for (const std::wstring& profile : profile_images()) folders.push_back(resolved_or_named(profile));
    return folders;
  }

  std::vector<fs::path> profile_parents() override {
    std::vector<fs::path> parents;
    if (auto folder = registry_text(k_profile_list, L"ProfilesDirectory")) {
      parents.push_back(resolved_or_named(expand_system(*folder)));
    }
    return parents;
  }

  bool same_name(const fs::path& a, const fs::path& b) override { return same_text(a.native(), b.native()); }

 private:
  static std::vector<std::wstring> profile_images() {
    std::vector<std::wstring> images;
    RegistryKey list;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, k_profile_list, 0, KEY_READ, &list.key) != ERROR_SUCCESS) return images;
    for (DWORD index = 0;; ++index) {
      wchar_t name[256];
      // The call overwrites this with the name's length, so it is set anew for each key. Key names
      // have at most 255 characters, plus the terminator.
      DWORD name_length = 256;
      if (RegEnumKeyExW(list.key, index, name, &name_length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        break;
      }
      const std::wstring key = std::wstring(k_profile_list) + L"\\" + std::wstring(name, name_length);
      if (auto image = registry_text(key.c_str(), L"ProfileImagePath")) images.push_back(expand_system(*image));
    }
    return images;
  }
};

}  // namespace

CleanFileSystem& native_clean_file_system() {
  // Built on the first call, which the language makes thread-safe, and shared by all callers; it
  // holds no fields.
  static WindowsCleanFileSystem fs;
  return fs;
}

}  // namespace tarvex::engine
