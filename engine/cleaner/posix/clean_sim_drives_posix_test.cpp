// On Linux the cleaner works on the simulated machine: its variables are
// Windows path texts naming folders of the drives folder, and nothing outside
// that folder is ever counted or removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/cleaner/disk_cleaner.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// A machine of this computer (real folders holding files, in the place of
// every target) beside the simulated machine's drives folder.
class CleanSimDrives : public ::testing::Test {
 protected:
  // Puts a file in each place where a target would look on a real computer: four keep.tmp files
  // here and three named ones below, seven in all.
  CleanSimDrives() {
    for (const fs::path& folder : {real_temp(), real_local() / "Temp", real_local() / "Microsoft" / "Windows" / "WER",
                                   real_root() / "SoftwareDistribution" / "Download"}) {
      put(folder / "keep.tmp");
    }
    // This name and the next two pass the filters of their targets, so a clean that got here would
    // delete them.
    put(real_local() / "Microsoft" / "Windows" / "Explorer" / "thumbcache_32.db");
    put(real_local() / "Microsoft" / "Windows" / "Explorer" / "iconcache_16.db");
    put(real_local() / "CrashDumps" / "game.dmp");
    fs::create_directories(drives_.path());
  }

  fs::path real_temp() const { return real_.path() / "tmp"; }
  fs::path real_local() const { return real_.path() / "local"; }
  fs::path real_root() const { return real_.path() / "windows"; }
  fs::path drive_c() const { return drives_.path() / "C"; }

  static void put(const fs::path& file) { testing::write_file(file, "x"); }

  std::vector<fs::path> real_files() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(real_.path())) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
  }

  TempDir real_;
  TempDir drives_;
  TempDir data_;
  // Declared after the folders whose paths it uses, and so undone before they are removed.
  ScopedEnv drives_env_{"TARVEX_SIM_DRIVES", path_to_utf8(drives_.path())};
  ScopedEnv appdata_{"APPDATA", path_to_utf8(data_.path())};
};

TEST_F(CleanSimDrives, VariablesNamingRealFoldersTouchNoFileOfThem) {
  // These are POSIX paths without a drive letter, so they name no folder of the simulated drives
  // although the folders exist.
  ScopedEnv temp("TEMP", path_to_utf8(real_temp()));
  ScopedEnv local("LOCALAPPDATA", path_to_utf8(real_local()));
  ScopedEnv root("SystemRoot", path_to_utf8(real_root()));
  const std::vector<fs::path> before = real_files();
  // Makes sure there is something to lose; with no files the comparison at the end would prove
  // nothing.
  ASSERT_EQ(before.size(), 7u);

  const Report scan = scan_disk();
  const Report clean = clean_disk(true);
  // Both runs are held to the same result, as the scan alone would not show a wrong deletion.
  for (const Report& report : {scan, clean}) {
    for (const TargetReport& target : report.targets) {
      EXPECT_TRUE(target.missing) << target.id;
      EXPECT_EQ(target.files, 0u) << target.id;
    }
  }
  EXPECT_EQ(real_files(), before);
}

TEST_F(CleanSimDrives, WindowsTextsNameTheDrivesFoldersIgnoringCase) {
  ScopedEnv temp("TEMP", std::nullopt);  // C:\Windows\Temp
  // Differs from the folders created below in case and in its slashes, and must still find
  // Users/me/AppData/Local.
  ScopedEnv local("LOCALAPPDATA", "c:/users/ME/appdata/local");
  ScopedEnv root("SystemRoot", std::nullopt);  // C:\Windows
  put(drive_c() / "Windows" / "Temp" / "a.tmp");
  put(drive_c() / "Windows" / "SoftwareDistribution" / "Download" / "b.cab");
  put(drive_c() / "Users" / "me" / "AppData" / "Local" / "Temp" / "c.tmp");
  put(drive_c() / "Users" / "me" / "AppData" / "Local" / "CrashDumps" / "d.dmp");

  const Report clean = clean_disk(true);
  // One file each from user-temp, update-cache, local-temp and crash-dumps.
  EXPECT_EQ(clean.removed_files, 4u);
  EXPECT_FALSE(fs::exists(drive_c() / "Windows" / "Temp" / "a.tmp"));
  EXPECT_FALSE(fs::exists(drive_c() / "Users" / "me" / "AppData" / "Local" / "CrashDumps" / "d.dmp"));
  EXPECT_TRUE(fs::is_directory(drive_c() / "Windows" / "Temp"));
  EXPECT_EQ(real_files().size(), 7u);
}

TEST_F(CleanSimDrives, TextsThatNameNoFolderOfTheDrivesTouchNothing) {
  // A link on the way out of the drives folder, to a folder named Temp.
  fs::create_directories(drive_c());
  // C:\out\Temp looks like a folder of the drives, but resolves to one outside them and must be
  // refused for that.
  fs::create_directory_symlink(real_.path(), drive_c() / "out");
  fs::create_directories(real_.path() / "Temp");
  put(real_.path() / "Temp" / "linked.tmp");
  // A real C:\Temp exists, so a text wrongly read as that folder would be found and this file
  // deleted.
  put(drive_c() / "Temp" / "own.tmp");
  // Covers the link, a network share, device prefixes, a path relative to a drive, paths without a
  // drive and one that climbs above the root with "..".
  const char* texts[] = {
      "C:\\out\\Temp", "\\\\server\\share\\Temp", "\\\\?\\C:\\Temp", "\\\\.\\C:\\Temp", "\\??\\C:\\Temp",
      "C:Temp",        "\\Temp",                  "Temp",           "/Temp",           "C:\\..\\..\\..\\Temp\\..",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ScopedEnv temp("TEMP", text);
    // user-temp is the first target. The entry is copied, since the report ends with this
    // statement.
    const TargetReport user = clean_disk(true).targets[0];
    EXPECT_TRUE(user.missing);
    EXPECT_EQ(user.files, 0u);
  }
  EXPECT_TRUE(fs::exists(real_.path() / "Temp" / "linked.tmp"));
  EXPECT_TRUE(fs::exists(drive_c() / "Temp" / "own.tmp"));
  // The seven files from the fixture and linked.tmp.
  EXPECT_EQ(real_files().size(), 8u);
}

}  // namespace
}  // namespace tarvex::engine
