/*
 * Checks that links, swaps in the middle of a walk and risky TEMP values do not lead a clean to
 * files outside its targets. A sentinel file in an outside folder shows by surviving that no link
 * was followed. Races are staged with a wrapper around the native file system that runs a callback
 * right after one chosen folder is listed. The last tests use folder permissions to cause failed
 * deletions and unreadable folders, and are skipped for root, whom such permissions do not stop.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "engine/cleaner/clean_test_fixture.hpp"
#include "engine/cleaner/disk_cleaner.hpp"
#include "engine/common/environment.hpp"

namespace tarvex::engine {
namespace {

namespace fs = std::filesystem;
using clean_test::CleanTree;
using testing::ScopedEnv;

class CleanLinks : public CleanTree {
 protected:
  // The .dmp name would pass the crash dump filter, so only the refusal to follow links protects
  // the file. Its 1000 bytes would stand out in a total.
  CleanLinks() { put(sentinel(), 1000); }
  fs::path sentinel() const { return outside() / "sentinel.dmp"; }
};

TEST_F(CleanLinks, SymlinkedTargetFolderIsNotFollowed) {
  // The link needs the name, so whatever has it must go first.
  fs::remove_all(local_ / "CrashDumps");
  fs::create_directory_symlink(outside(), local_ / "CrashDumps");
  const TargetReport crash = target(clean_disk(true), "crash-dumps");
  // The link leads to a folder that exists, yet the target counts as missing: a linked target is
  // refused as a whole.
  EXPECT_TRUE(crash.missing);
  EXPECT_EQ(crash.files, 0u);
  EXPECT_EQ(crash.bytes, 0u);
  EXPECT_TRUE(fs::exists(sentinel()));
}

TEST_F(CleanLinks, TempThatIsALinkNamedTempIsNotFollowed) {
  fs::create_directories(tree_.native("elsewhere"));
  // The link itself is called Temp, so a check of the name alone would let it through.
  fs::create_directory_symlink(outside(), tree_.native("elsewhere\\Temp"));
  ScopedEnv temp("TEMP", tree_.path("elsewhere\\Temp"));
  const TargetReport user = target(clean_disk(true), "user-temp");
  EXPECT_TRUE(user.missing);
  EXPECT_EQ(user.files, 0u);
  EXPECT_TRUE(fs::exists(sentinel()));
}

TEST_F(CleanLinks, LinksInsideATargetAreNeitherFollowedCountedNorRemoved) {
  put(temp_ / "own.tmp", 4);
  fs::create_directory_symlink(outside(), temp_ / "folder-link");
  fs::create_symlink(sentinel(), temp_ / "file-link.dmp");
  fs::create_directory_symlink(outside(), local_ / "CrashDumps" / "nested");
  fs::create_symlink(sentinel(), local_ / "CrashDumps" / "link.dmp");

  const Report scan = scan_disk();
  EXPECT_EQ(target(scan, "user-temp").files, 1u);
  // Four bytes are own.tmp alone; following either link would add the sentinel's 1000.
  EXPECT_EQ(target(scan, "user-temp").bytes, 4u);
  EXPECT_EQ(target(scan, "crash-dumps").files, 0u);

  const Report clean = clean_disk(true);
  EXPECT_EQ(clean.files, 1u);
  EXPECT_EQ(clean.removed_files, 1u);
  EXPECT_TRUE(fs::exists(sentinel()));
  // These checks look at the links themselves, which must survive the clean along with what they
  // point to.
  EXPECT_TRUE(fs::is_symlink(temp_ / "folder-link"));
  EXPECT_TRUE(fs::is_symlink(temp_ / "file-link.dmp"));
  EXPECT_TRUE(fs::is_symlink(local_ / "CrashDumps" / "link.dmp"));
}

// Runs `after_listing` on one target folder right after it is listed, as
// another process could act between the listing and the walk's next step.
class AfterListingDirectory final : public CleanDirectory {
 public:
  AfterListingDirectory(std::unique_ptr<CleanDirectory> inner, std::function<void()> after_listing)
      : inner_(std::move(inner)), after_listing_(std::move(after_listing)) {}

  std::optional<std::vector<CleanEntry>> list() override {
    // The listing is taken before the callback runs, so the walk goes on with entries that are
    // already out of date.
    auto entries = inner_->list();
    after_listing_();
    return entries;
  }
  // Subfolders come back unwrapped, so the callback runs for the target folder's listing alone.
  std::unique_ptr<CleanDirectory> open_child(const fs::path& name) override { return inner_->open_child(name); }
  bool remove_file(const fs::path& name) override { return inner_->remove_file(name); }

 private:
  std::unique_ptr<CleanDirectory> inner_;
  std::function<void()> after_listing_;
};

class AfterListingFileSystem final : public CleanFileSystem {
 public:
  // Made canonical because `open_target` is given canonical paths; the folder must therefore exist
  // at this point.
  AfterListingFileSystem(fs::path folder, std::function<void()> after_listing)
      : folder_(fs::canonical(folder)), after_listing_(std::move(after_listing)) {}

  CleanFolderProbe probe_folder(const fs::path& folder) override { return native().probe_folder(folder); }
  std::unique_ptr<CleanDirectory> open_target(const fs::path& canonical) override {
    auto opened = native().open_target(canonical);
    // A failed open is passed on as it is, and other folders are not wrapped.
    if (!opened || canonical != folder_) return opened;
    return std::make_unique<AfterListingDirectory>(std::move(opened), after_listing_);
  }
  std::vector<fs::path> protected_folders() override { return native().protected_folders(); }
  std::vector<fs::path> profile_parents() override { return native().profile_parents(); }
  bool same_name(const fs::path& a, const fs::path& b) override { return native().same_name(a, b); }

 private:
  static CleanFileSystem& native() { return native_clean_file_system(); }
  fs::path folder_;
  std::function<void()> after_listing_;
};

TEST_F(CleanLinks, FolderSwappedForALinkAfterListingIsNotEntered) {
  put(temp_ / "swap" / "inner.tmp", 2);
  // `swap` is listed as a folder and is a link by the time it is opened. The open refuses links,
  // so nothing below it is counted.
  AfterListingFileSystem swapping(temp_, [&] {
    fs::remove_all(temp_ / "swap");
    fs::create_directory_symlink(outside(), temp_ / "swap");
  });
  const Report clean = clean_disk(true, swapping);
  EXPECT_EQ(target(clean, "user-temp").files, 0u);
  EXPECT_TRUE(fs::exists(sentinel()));
  EXPECT_TRUE(fs::is_symlink(temp_ / "swap"));
}

TEST_F(CleanLinks, FileSwappedForALinkAfterListingRemovesOnlyTheLink) {
  put(temp_ / "victim.tmp", 2);
  // The walk still takes the name for a file and removes it, which unlinks the new link and leaves
  // the sentinel.
  AfterListingFileSystem swapping(temp_, [&] {
    fs::remove(temp_ / "victim.tmp");
    fs::create_symlink(sentinel(), temp_ / "victim.tmp");
  });
  (void)clean_disk(true, swapping);
  EXPECT_TRUE(fs::exists(sentinel()));
}

TEST_F(CleanLinks, FileRemovedByAnotherProgramAfterListingCountsAsFailed) {
  put(temp_ / "gone.tmp", 9);
  put(temp_ / "kept.tmp", 1);
  AfterListingFileSystem racing(temp_, [&] { fs::remove(temp_ / "gone.tmp"); });
  const Report clean = clean_disk(true, racing);
  const TargetReport& user = target(clean, "user-temp");
  // Counts come from the listing, so the vanished file is in them: 9 + 1 = 10 bytes found, 1 byte
  // removed and one failure.
  EXPECT_EQ(user.files, 2u);
  EXPECT_EQ(user.bytes, 10u);
  EXPECT_EQ(user.removed_files, 1u);
  EXPECT_EQ(user.removed_bytes, 1u);
  EXPECT_EQ(user.failed, 1u);
  EXPECT_EQ(clean.failed, 1u);
}

TEST_F(CleanLinks, RootHomeAndEmptyTempTouchNothing) {
  const std::optional<std::string> home = environment_variable("HOME");
  // The last two are other spellings of the root, which a plain comparison with "/" would miss.
  std::vector<std::string> values{"/", "", "//", "/./"};
  if (home && !home->empty()) values.push_back(*home);
  for (const auto& value : values) {
    SCOPED_TRACE("TEMP=" + value);
    ScopedEnv temp("TEMP", value);
    // A scan counts before anything is deleted, so nothing counted means
    // a clean would delete nothing.
    const TargetReport user = target(scan_disk(), "user-temp");
    EXPECT_TRUE(user.missing);
    EXPECT_EQ(user.files, 0u);
  }
  // The empty value is also tried with a deleting run.
  ScopedEnv temp("TEMP", "");
  EXPECT_TRUE(target(clean_disk(true), "user-temp").missing);
}

TEST_F(CleanLinks, HomeNamedTempOrProfileRootIsRefused) {
  // A home folder that happens to end in the name the target wants.
  const fs::path home = tree_.native("home\\Temp");
  put(home / "keep.txt", 1);
  // The folder has the right name and lies inside the drives, so being the home folder is the only
  // reason left to refuse it.
  ScopedEnv home_env("HOME", path_to_utf8(home));
  ScopedEnv temp("TEMP", tree_.path("home\\Temp"));
  const TargetReport user = target(clean_disk(true), "user-temp");
  EXPECT_TRUE(user.missing);
  EXPECT_TRUE(fs::exists(home / "keep.txt"));

  // A profile next to the home folder (same parent) is a profile root too.
  put(tree_.native("home\\Other") / "x", 1);
  // With HOME moved to the neighbour, home\Temp is no longer the home folder itself, but it still
  // shares its parent and must stay refused.
  ScopedEnv home_other("HOME", path_to_utf8(tree_.native("home\\Other")));
  EXPECT_TRUE(target(scan_disk(), "user-temp").missing);
}

TEST_F(CleanLinks, AFileThatCannotBeRemovedCountsAsFailed) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may delete in a read-only folder";
  put(temp_ / "locked" / "held.tmp", 9);
  put(temp_ / "free.tmp", 1);
  // Listing still works without write permission, but deleting a name needs it. The mode is
  // restored right after the clean, before any check.
  ASSERT_EQ(::chmod((temp_ / "locked").c_str(), 0555), 0);
  const Report clean = clean_disk(true);
  ::chmod((temp_ / "locked").c_str(), 0755);
  const TargetReport& user = target(clean, "user-temp");
  // The locked file is counted as found and as failed, and does not stop free.tmp from being
  // removed.
  EXPECT_EQ(user.files, 2u);
  EXPECT_EQ(user.removed_files, 1u);
  EXPECT_EQ(user.failed, 1u);
  EXPECT_EQ(clean.failed, 1u);
  EXPECT_TRUE(fs::exists(temp_ / "locked" / "held.tmp"));
}

TEST_F(CleanLinks, UnreadableSubfolderIsPassedOver) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any folder";
  put(temp_ / "closed" / "hidden.tmp", 9);
  put(temp_ / "open.tmp", 1);
  // With no permissions at all the subfolder cannot be opened, so its file stays out of the count
  // while the scan goes on.
  ASSERT_EQ(::chmod((temp_ / "closed").c_str(), 0), 0);
  const Report scan = scan_disk();
  ::chmod((temp_ / "closed").c_str(), 0755);
  EXPECT_EQ(target(scan, "user-temp").files, 1u);
}

}  // namespace
}  // namespace tarvex::engine
