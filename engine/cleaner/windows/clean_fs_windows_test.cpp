/*
 * Runs the cleaner on real Windows files and folders. Four tests fill the fixture's folders, call
 * clean_disk(true), and compare the report with what is left on disk: a read-only file, a locked
 * file, and a junction inside a target or in its place. The last test cleans nothing and asks
 * usable_target_folder about system and profile paths. The junction tests skip themselves where no
 * junction can be made.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/cleaner/clean_test_fixture.hpp"
#include "engine/cleaner/disk_cleaner.hpp"
#include "engine/common/windows/unique_handle.hpp"

namespace tarvex::engine {
namespace {

namespace fs = std::filesystem;
using clean_test::CleanTree;

class CleanWindows : public CleanTree {};

TEST_F(CleanWindows, ReadOnlyFileIsRemoved) {
  put(temp_ / "read-only.tmp", 12);
  ASSERT_TRUE(SetFileAttributesW((temp_ / "read-only.tmp").c_str(), FILE_ATTRIBUTE_READONLY));
  const TargetReport user = target(clean_disk(true), "user-temp");
  EXPECT_EQ(user.files, 1u);
  EXPECT_EQ(user.removed_files, 1u);
  EXPECT_EQ(user.removed_bytes, 12u);
  EXPECT_EQ(user.failed, 0u);
  EXPECT_FALSE(fs::exists(temp_ / "read-only.tmp"));
}

TEST_F(CleanWindows, FileHeldOpenWithoutDeleteSharingCountsAsFailed) {
  put(temp_ / "held.tmp", 5);
  put(temp_ / "free.tmp", 3);
  // Sharing only reads makes the cleaner's request for delete access fail while this handle is
  // open. Both files are counted, 5 + 3 = 8 bytes, but only the 3 are removed.
  UniqueHandle held(CreateFileW((temp_ / "held.tmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  const TargetReport user = target(clean_disk(true), "user-temp");
  EXPECT_EQ(user.files, 2u);
  EXPECT_EQ(user.bytes, 8u);
  EXPECT_EQ(user.removed_files, 1u);
  EXPECT_EQ(user.removed_bytes, 3u);
  EXPECT_EQ(user.failed, 1u);
  // Closing the last handle would carry out a delete left pending, so the check after it shows
  // that none was.
  held.reset();
  EXPECT_TRUE(fs::exists(temp_ / "held.tmp"));
  EXPECT_FALSE(fs::exists(temp_ / "free.tmp"));
}

// The mount-point reparse buffer (a junction), declared here from its
// documented layout since the user-mode headers lack it.
struct MountPointBuffer {
  DWORD tag;
  WORD data_length;
  WORD reserved;
  WORD substitute_offset;
  WORD substitute_length;
  WORD print_offset;
  WORD print_length;
  wchar_t path_buffer[1];
};

// Makes an empty directory and turns it into a junction. The link's name must be free, since
// creating the directory fails on an existing one.
bool set_mount_point(const fs::path& link, const fs::path& target) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  UniqueHandle handle(CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) return false;
  const std::wstring substitute = L"\\??\\" + fs::absolute(target).native();
  const std::wstring print = fs::absolute(target).native();
  // Both names are stored with terminators, but their length fields leave them out. For C:\a the
  // names have 8 and 4 characters, so this is (8 + 1 + 4 + 1) * 2 = 28 bytes, with the print name
  // at offset 18.
  const std::size_t names = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
  std::vector<unsigned char> bytes(offsetof(MountPointBuffer, path_buffer) + names);
  auto* buffer = reinterpret_cast<MountPointBuffer*>(bytes.data());
  buffer->tag = IO_REPARSE_TAG_MOUNT_POINT;
  // Counts what follows the first 8 bytes: tag, length and reserved field. For C:\a that is 16 +
  // 28 - 8 = 36.
  buffer->data_length = static_cast<WORD>(bytes.size() - 8);
  buffer->substitute_offset = 0;
  buffer->substitute_length = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  buffer->print_offset = static_cast<WORD>((substitute.size() + 1) * sizeof(wchar_t));
  buffer->print_length = static_cast<WORD>(print.size() * sizeof(wchar_t));
  std::memcpy(buffer->path_buffer, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
  std::memcpy(reinterpret_cast<unsigned char*>(buffer->path_buffer) + buffer->print_offset, print.c_str(),
              (print.size() + 1) * sizeof(wchar_t));
  DWORD returned = 0;
  const BOOL made = DeviceIoControl(handle.get(), FSCTL_SET_REPARSE_POINT, bytes.data(),
                                    static_cast<DWORD>(bytes.size()), nullptr, 0, &returned, nullptr);
  if (!made) {
    // The handle shares nothing, so it must close before the directory can be removed, and the
    // directory must go so that mklink can use the name.
    handle.reset();
    RemoveDirectoryW(link.c_str());
  }
  return made != 0;
}

// Makes `link` a junction to `target` with FSCTL_SET_REPARSE_POINT, else with
// cmd's mklink /J; false when the system can do neither.
bool make_junction(const fs::path& link, const fs::path& target) {
  if (!set_mount_point(link, target)) {
    const std::wstring command = L"cmd /c mklink /J \"" + link.native() + L"\" \"" + target.native() + L"\" >NUL 2>NUL";
    (void)_wsystem(command.c_str());
  }
  // It must really lead to the target, or the test proves nothing.
  std::error_code ec;
  return fs::exists(link / "sentinel.dmp", ec);
}

constexpr const char* k_no_junction =
    "this system makes no junction (Wine 8 refuses FSCTL_SET_REPARSE_POINT and mklink /J)";

TEST_F(CleanWindows, JunctionInsideATargetIsNotFollowed) {
  // Written before the junction is made, because make_junction tests its work by finding this file
  // through the link.
  put(outside() / "sentinel.dmp", 1000);
  if (!make_junction(temp_ / "junction", outside())) {
    GTEST_SKIP() << k_no_junction;
  }
  put(temp_ / "own.tmp", 4);
  const Report clean = clean_disk(true);
  // Following the junction would add the sentinel to the count and its 1000 bytes to the 4.
  EXPECT_EQ(target(clean, "user-temp").files, 1u);
  EXPECT_EQ(target(clean, "user-temp").bytes, 4u);
  EXPECT_TRUE(fs::exists(outside() / "sentinel.dmp"));
  // Removes the junction itself; the folder it leads to keeps its contents.
  RemoveDirectoryW((temp_ / "junction").c_str());
}

TEST_F(CleanWindows, JunctionAsTargetFolderIsNotFollowed) {
  put(outside() / "sentinel.dmp", 1000);
  // Frees the name for the junction, which cannot be made over an existing folder.
  fs::remove_all(local_ / "CrashDumps");
  if (!make_junction(local_ / "CrashDumps", outside())) {
    GTEST_SKIP() << k_no_junction;
  }
  const TargetReport crash = target(clean_disk(true), "crash-dumps");
  // A target folder that is itself a link is reported as missing, with nothing counted.
  EXPECT_TRUE(crash.missing);
  EXPECT_EQ(crash.files, 0u);
  EXPECT_TRUE(fs::exists(outside() / "sentinel.dmp"));
  RemoveDirectoryW((local_ / "CrashDumps").c_str());
}

TEST(CleanWindowsFolders, SystemFoldersAndProfileRootsAreRefused) {
  CleanFileSystem& files = native_clean_file_system();
  const ProtectedFolders protected_set = protected_folders(files);
  ASSERT_FALSE(protected_set.profile_parents.empty()) << "ProfilesDirectory is readable";
  const fs::path profiles = protected_set.profile_parents.front();
  wchar_t windows[MAX_PATH] = {};
  ASSERT_GT(GetSystemWindowsDirectoryW(windows, MAX_PATH), 0u);
  // Chosen by position, so reordering k_clean_targets means changing these indexes too.
  const CleanTarget& user_temp = k_clean_targets[0];
  const CleanTarget& update_cache = k_clean_targets[2];
  const struct {
    fs::path folder;
    const CleanTarget& target;
    bool usable;
  } rows[] = {
      {fs::path(windows) / "Temp", user_temp, true},
      {profiles / "someone" / "AppData" / "Local" / "Temp", user_temp, true},
      {profiles / "Temp", user_temp, false},
      {fs::path(L"C:\\"), user_temp, false},
      {fs::path(windows), user_temp, false},
      {fs::path(windows) / "SoftwareDistribution" / "Download", update_cache, true},
      {fs::path(windows) / "Download", update_cache, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(usable_target_folder(row.target, row.folder, protected_set, files), row.usable) << row.folder.string();
  }
}

}  // namespace
}  // namespace tarvex::engine
