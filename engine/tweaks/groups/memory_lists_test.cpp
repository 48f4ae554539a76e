/*
 * Checks the threshold arithmetic, the purge and the purge test against SimMemoryLists, which
 * plays the part of Windows. Each test starts from a new simulated machine, switches on the
 * failures or figures it needs, then compares the result and the commands that were sent or done.
 */
#include "engine/tweaks/groups/memory_lists.hpp"

#include <gtest/gtest.h>

#include "engine/sim/sim_memory_lists.hpp"

namespace tarvex::engine {
namespace {

using Cmd = MemoryListCommand;

TEST(MemoryThreshold, ScalesWithInstalledMemory) {
  struct Row {
    std::optional<std::uint64_t> total;
    std::uint64_t threshold;
  };
  // Totals and thresholds are in megabytes. 10256 is five units of 2048 plus 16, which just earns
  // a sixth unit: 6 × 128 = 768. 2063 and 2064 fall on either side of the same limit, but the
  // lower clamp gives both 512.
  const Row rows[] = {
      {4096, 512},   {8192, 512},   {12288, 768},  {16236, 1024},      {16384, 1024},
      {32768, 2048}, {65536, 4096}, {131072, 4096}, {2050, 512},       {2063, 512},
      {2064, 512},   {6160, 512},   {10256, 768},  {std::nullopt, 1024}, {0, 1024},
      {1, 512},      {UINT64_MAX, 4096},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(memory_threshold_mb(row.total), row.threshold) << (row.total ? *row.total : 0);
  }
}

TEST(MemoryPurge, NotElevatedSendsNothing) {
  SimMemoryLists memory;
  memory.set_elevated(false);
  EXPECT_FALSE(purge_memory_lists(memory));
  EXPECT_TRUE(memory.commands_sent().empty());
  EXPECT_FALSE(memory.privilege_enabled());
}

TEST(MemoryPurge, SendsTheThreeCommandsInOrder) {
  SimMemoryLists memory;
  EXPECT_TRUE(purge_memory_lists(memory));
  const std::vector<Cmd> all = {Cmd::EmptyWorkingSets, Cmd::FlushModifiedList, Cmd::PurgeStandbyList};
  EXPECT_EQ(memory.commands_done(), all);
  EXPECT_TRUE(memory.privilege_enabled());
}

TEST(MemoryPurge, OneSucceedingCommandIsEnough) {
  SimMemoryLists memory;
  memory.set_command_failing(Cmd::EmptyWorkingSets, true);
  memory.set_command_failing(Cmd::FlushModifiedList, true);
  EXPECT_TRUE(purge_memory_lists(memory));
  EXPECT_EQ(memory.commands_sent().size(), 3u);
  EXPECT_EQ(memory.commands_done(), std::vector<Cmd>{Cmd::PurgeStandbyList});

  // The first two commands are still set to fail, so now none of the three succeeds.
  memory.set_command_failing(Cmd::PurgeStandbyList, true);
  EXPECT_FALSE(purge_memory_lists(memory));

  SimMemoryLists missing;
  missing.set_entry_point_missing(true);
  EXPECT_FALSE(purge_memory_lists(missing));
  EXPECT_TRUE(missing.commands_sent().empty());
}

TEST(MemoryNeedsPurge, AvailableOrCacheAgainstThreshold) {
  struct Row {
    std::uint64_t available;
    std::uint64_t total;
    std::optional<std::uint64_t> cache;
    bool due;
  };
  // Total memory of 16384 MB gives a threshold of 1024. With 8192 it is 512, which is why 600
  // available is not due there although it would be on the larger machine.
  const Row rows[] = {
      {900, 16384, 500, true},              // available below 1024
      {1024, 16384, 0, true},               // at the threshold
      {1025, 16384, 0, false},
      {3000, 16384, 500, false},
      {3000, 16384, 1500, true},            // cache above 1024
      {3000, 16384, 1024, true},            // cache at the threshold
      {3000, 16384, std::nullopt, false},   // no performance figures: only available counts
      {900, 16384, std::nullopt, true},
      {600, 8192, 100, false},              // threshold 512
      {1000, 0, 100, true},                 // no total: threshold 1024
  };
  for (const auto& row : rows) {
    SimMemoryLists memory;
    memory.set_memory_mb(row.available, row.total);
    memory.set_system_cache_mb(row.cache);
    EXPECT_EQ(memory_needs_purge(memory), row.due)
        << row.available << " of " << row.total << ", cache " << (row.cache ? *row.cache : 0);
  }
}

// With 10 MB available a purge would be due, so only the failed status can explain the false
// result.
TEST(MemoryNeedsPurge, NoStatusMeansNoPurge) {
  SimMemoryLists memory;
  memory.set_memory_mb(10, 16384);
  memory.set_status_failing(true);
  EXPECT_FALSE(memory_needs_purge(memory));
}

}  // namespace
}  // namespace tarvex::engine
