/*
 * Checks the state folder's location and the promise of write_atomic that a reader finds old or
 * new content whole. Failures are provoked with real obstacles on disk, and interruption with a
 * child process that is killed while writing. The child is this same test program, started with a
 * filter for one test and told its target through an environment variable.
 */
#include "engine/tweaks/host/data_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/common/environment.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/test_support/child_process.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::engine {
namespace {

using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;

TEST(DataFolder, RootFollowsAppdata) {
  {
    ScopedEnv appdata("APPDATA", std::nullopt);
    EXPECT_EQ(data_root(), std::filesystem::path("."));
    EXPECT_EQ(data_file("prefs.json"), std::filesystem::path(".") / "Tarvex" / "prefs.json");
  }
  {
    // An empty APPDATA still counts as set, so the root is an empty path and the result has no
    // leading ".".
    ScopedEnv appdata("APPDATA", "");
    EXPECT_EQ(data_file("prefs.json"), std::filesystem::path("Tarvex") / "prefs.json");
  }
  {
    ScopedEnv appdata("APPDATA", "/data/روزبه");
    EXPECT_EQ(path_to_utf8(data_root()), "/data/روزبه");
  }
}

TEST(AtomicWriter, CreatesFoldersAndReplacesWholeContent) {
  TempDir dir;
  // None of these folders exist yet; the first write has to create them.
  const auto target = dir / "a/b/Tarvex/state.json";
  ASSERT_TRUE(write_atomic(target, "{\"x\":1}").ok());
  EXPECT_EQ(read_file(target), "{\"x\":1}");
  ASSERT_TRUE(write_atomic(target, "{}").ok());
  EXPECT_EQ(read_file(target), "{}");
  // Empty content is a valid save: it leaves a file of 0 bytes, not a missing one.
  ASSERT_TRUE(write_atomic(target, "").ok());
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(std::filesystem::file_size(target), 0u);
  // Nothing but the target stays behind after successful writes.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.parent_path()), {}), 1);
}

TEST(AtomicWriter, TemporaryNameLiesBesideTheTarget) {
  const auto temp = atomic_temp_path(std::filesystem::path("dir") / "prefs.json");
  EXPECT_EQ(temp.parent_path(), std::filesystem::path("dir"));
  const std::string name = path_to_utf8(temp.filename());
  // Searching backwards from position 0 can match only at the start, so 0 means the name begins
  // with this text.
  EXPECT_EQ(name.rfind(".prefs.json.", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
}

// Each way a save fails answers the system's words after the file's name,
// so a log line or an answer says which file kept its old content.
TEST(AtomicWriter, EveryFailureNamesTheFileAndLeavesItAsItWas) {
  // Each row sets up one obstacle. Only the held row has an old file to compare with, so it alone
  // goes on to the removal checks.
  const struct {
    const char* name;
    void (*arrange)(const std::filesystem::path& target);
    bool held;
  } rows[] = {
      {"a file in its folder's place", [](const std::filesystem::path& target) {
         testing::write_file(target.parent_path(), "x");
       }, false},
      {"a folder in its place", [](const std::filesystem::path& target) {
         testing::write_file(target / "inside", "x");
       }, false},
      {"another program holding it", [](const std::filesystem::path& target) {
         testing::write_file(target, "old");
       }, true},
  };
  for (const auto& row : rows) {
    TempDir dir;
    const std::filesystem::path target = dir / "Tarvex" / "state.json";
    row.arrange(target);
    // Counted on demand, because in the first row the parent is a plain file and listing it would
    // throw.
    const auto left = [&] { return std::distance(std::filesystem::directory_iterator(target.parent_path()), {}); };
    Status written;
    Status removed;
    {
      // The hold lasts for this block only; the checks below read and remove the file after it is
      // released.
      std::optional<testing::HeldFile> held;
      if (row.held) held.emplace(target, testing::HeldFile::Against::saves);
      written = write_atomic(target, "{}");
      if (row.held) removed = remove_state_file(target);
    }
    ASSERT_FALSE(written.ok()) << row.name;
    EXPECT_TRUE(written.error().starts_with("state.json could not be written: ")) << row.name << ": " << written.error();
    EXPECT_NE(written.error().find(" (os error "), std::string::npos) << row.name << ": " << written.error();
    EXPECT_EQ(written.error().back(), ')') << row.name;
    if (!row.held) continue;
    ASSERT_FALSE(removed.ok()) << row.name;
    EXPECT_TRUE(removed.error().starts_with("state.json could not be removed: ")) << removed.error();
    EXPECT_NE(removed.error().find(" (os error "), std::string::npos) << removed.error();
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(left(), 1) << "something stayed beside the held file";
    ASSERT_TRUE(remove_state_file(target).ok());
    EXPECT_TRUE(remove_state_file(target).ok()) << "a missing file is removed already";
  }
}

TEST(AtomicWriter, AFailedRenameLeavesTheTargetAndNoTemporaryFile) {
  // A folder with content stands where the file should go: the rename fails.
  TempDir dir;
  testing::write_file(dir / "Tarvex" / "state.json" / "inside", "x");
  const Status status = write_atomic(dir / "Tarvex" / "state.json", "{}");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(read_file(dir / "Tarvex" / "state.json" / "inside"), "x");
  // The one entry left is the blocking folder itself, so the temporary file is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "Tarvex"), {}), 1);
}

TEST(AtomicWriter, ConcurrentWritersLeaveOneWholeContent) {
  TempDir dir;
  const auto target = dir / "state.json";
  // Each content is one repeated letter, so any mixture of the two writers equals neither string.
  // Single results are ignored; only what remains at the end is judged.
  const std::string a(4096, 'a'), b(4096, 'b');
  std::thread first([&] {
    for (int i = 0; i < 50; ++i) (void)write_atomic(target, a);
  });
  std::thread second([&] {
    for (int i = 0; i < 50; ++i) (void)write_atomic(target, b);
  });
  first.join();
  second.join();
  const std::string content = read_file(target);
  EXPECT_TRUE(content == a || content == b);
}

constexpr const char* k_child_target = "TARVEX_TEST_ATOMIC_TARGET";

// Neighbouring rounds differ in letter, so bytes of two rounds in one file are noticed. Round 0 is
// 65536 times 'a'; round 8 is 65537 times 'i'.
std::string content_of(int round) { return std::string(64 * 1024 + round % 7, static_cast<char>('a' + round % 26)); }

// Whole means at least the shortest length content_of makes, with one letter throughout. Empty
// content is not whole.
bool is_whole(const std::string& content) {
  if (content.empty()) return false;
  return content.size() >= 64 * 1024 && content.find_first_not_of(content[0]) == std::string::npos;
}

// Runs only as the child of KilledWriterLeavesOldOrNewContent.
TEST(AtomicWriterChild, WriteLoop) {
  const auto target = environment_variable(k_child_target);
  // In an ordinary run the variable is unset and the test is skipped; otherwise the loop below
  // would never end.
  if (!target) GTEST_SKIP() << "helper process of the kill test";
  for (int round = 0;; ++round) (void)write_atomic(path_from_utf8(*target), content_of(round));
}

TEST(AtomicWriter, KilledWriterLeavesOldOrNewContent) {
  TempDir dir;
  const auto target = dir / "state.json";
  // Puts whole content in place first, so the checks hold even if a child dies before its first
  // write.
  ASSERT_TRUE(write_atomic(target, content_of(0)).ok());
  for (int run = 0; run < 4; ++run) {
    // Must be set before the child starts, since the child looks for its target there.
    ScopedEnv env(k_child_target, path_to_utf8(target));
    auto child = testing::ChildProcess::start_self({"--gtest_filter=AtomicWriterChild.WriteLoop"});
    ASSERT_TRUE(child);
    // The four runs last 300, 450, 600 and 750 ms, so the kill falls at different points of the
    // write loop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300 + run * 150);
    int reads = 0;
    while (std::chrono::steady_clock::now() < until) {
      const std::string content = read_file(target);
      // A reader may meet the moment of the rename on some systems; an empty
      // read is a failed open, never a torn file.
      if (!content.empty()) {
        ASSERT_TRUE(is_whole(content)) << "torn content of " << content.size() << " bytes";
      }
      ++reads;
    }
    child->kill();
    // Waits until the child is gone, so nothing is writing during the last read. That read is
    // strict: here an empty result fails too.
    child->wait();
    EXPECT_TRUE(is_whole(read_file(target)));
    EXPECT_GT(reads, 0);
  }
}

}  // namespace
}  // namespace tarvex::engine
