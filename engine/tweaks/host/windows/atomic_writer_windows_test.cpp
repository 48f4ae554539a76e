// Run under Wine against its real file system, which honours share modes.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/common/whole_file.hpp"
#include "engine/common/windows/whole_file_windows.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/host/data_folder.hpp"

namespace tarvex::engine {
namespace {

using testing::TempDir;

constexpr std::size_t k_cap = 1024 * 1024;

std::size_t files_in(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Held the way a reader without delete sharing (the C runtime's default) holds it.
UniqueHandle open_without_delete_sharing(const std::filesystem::path& path) {
  return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(AtomicWriterWindows, SavesGoThroughWhileAnotherThreadKeepsReading) {
  TempDir dir;
  const auto target = dir / "Tarvex" / "prefs.json";
  const std::string first(4000, 'a');
  const std::string second(4000, 'b');
  ASSERT_TRUE(write_atomic(target, first).ok());
  std::atomic<bool> done = false;
  std::atomic<int> torn = 0;
  std::thread reader([&] {
    while (!done) {
      const std::optional<std::string> bytes = read_whole_file(target, k_cap);
      if (bytes != first && bytes != second) ++torn;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int i = 0; i < 40; ++i) {
    const Status saved = write_atomic(target, i % 2 ? first : second);
    EXPECT_TRUE(saved.ok()) << saved.error();
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(files_in(target.parent_path()), 1u);
}

TEST(AtomicWriterWindows, SaveWaitsForAReaderThatLetsGoSoon) {
  // Windows replaces a file that readers hold with delete sharing at once;
  // Wine replaces no open file at all, so the writer waits for the reader.
  TempDir dir;
  const auto target = dir / "Tarvex" / "prefs.json";
  ASSERT_TRUE(write_atomic(target, "old").ok());
  UniqueHandle reader = open_for_shared_read(target);
  ASSERT_TRUE(reader);
  std::thread release([&reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    reader.reset();
  });
  const Status saved = write_atomic(target, "new");
  release.join();
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read_whole_file(target, k_cap), "new");
  EXPECT_EQ(files_in(target.parent_path()), 1u);
}

TEST(AtomicWriterWindows, HolderWithoutDeleteSharingFailsTheSaveAndLeavesNoTemporaryFile) {
  TempDir dir;
  const auto target = dir / "Tarvex" / "prefs.json";
  ASSERT_TRUE(write_atomic(target, "old").ok());
  const UniqueHandle holder = open_without_delete_sharing(target);
  ASSERT_TRUE(holder);
  EXPECT_FALSE(write_atomic(target, "new").ok());
  EXPECT_EQ(read_whole_file(target, k_cap), "old");
  EXPECT_EQ(files_in(target.parent_path()), 1u);
}

TEST(WholeFileWindows, ReadsWhatIsThereAndNothingForFoldersOrMissingFiles) {
  TempDir dir;
  EXPECT_FALSE(read_whole_file(dir / "missing.json", k_cap));
  EXPECT_FALSE(read_whole_file(dir.path(), k_cap));
  ASSERT_TRUE(write_atomic(dir / "state.json", std::string(100000, 'x')).ok());
  EXPECT_EQ(read_whole_file(dir / "state.json", k_cap), std::string(100000, 'x'));
}

}  // namespace
}  // namespace tarvex::engine
