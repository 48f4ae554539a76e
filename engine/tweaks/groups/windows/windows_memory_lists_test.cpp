#include "engine/tweaks/groups/windows/windows_memory_lists.hpp"

#include <gtest/gtest.h>

#include "engine/test_support/windows/under_wine.hpp"

namespace tarvex::engine {
namespace {

TEST(WindowsMemoryLists, FiguresAreRead) {
  WindowsMemoryLists windows;
  const auto status = windows.memory_status();
  ASSERT_TRUE(status);
  EXPECT_GT(status->total_bytes, 0u);
  EXPECT_LE(status->available_bytes, status->total_bytes);
  EXPECT_TRUE(windows.system_cache_bytes());
  // Only its answer can vary with the machine; it must not fail to run.
  (void)memory_needs_purge(windows);
}

// Wine runs every process elevated and answers the memory-list class with
// success without touching anything.
TEST(WindowsMemoryLists, WinePurgeAnswersTrue) {
  if (!testing::under_wine()) GTEST_SKIP() << "would purge a real machine's memory";
  WindowsMemoryLists windows;
  EXPECT_TRUE(windows.enable_profile_privilege());
  for (const auto command : k_memory_list_commands) {
    EXPECT_EQ(windows.send_memory_list_command(command), 0) << static_cast<int>(command);
  }
  EXPECT_TRUE(purge_memory_lists(windows));
}

}  // namespace
}  // namespace tarvex::engine
