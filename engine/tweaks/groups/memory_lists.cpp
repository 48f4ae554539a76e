/*
 * Decides whether the system's memory lists need purging and carries out the purge, both through
 * the MemoryListApi it is handed and without keeping state between calls. The test compares
 * available memory and system cache, in whole megabytes, with a threshold scaled from total
 * memory. The purge never consults the test, so a caller that wants it conditional asks first.
 */
#include "engine/tweaks/groups/memory_lists.hpp"

#include <algorithm>

namespace tarvex::engine {
namespace {

constexpr std::uint64_t k_mb = 1048576;

}  // namespace

bool purge_memory_lists(MemoryListApi& api) {
  if (!api.enable_profile_privilege()) return false;
  bool any = false;
  for (const auto command : k_memory_list_commands) {
    const auto status = api.send_memory_list_command(command);
    // A non-negative NTSTATUS is a success; a failed command does not stop the later ones.
    if (status && *status >= 0) any = true;
  }
  return any;
}

bool memory_needs_purge(MemoryListApi& api) {
  const auto first = api.memory_status();
  if (!first) return false;
  const std::uint64_t available = first->available_bytes / k_mb;
  const auto cache_bytes = api.system_cache_bytes();
  const auto second = api.memory_status();
  const auto total = second ? std::optional<std::uint64_t>(second->total_bytes / k_mb) : std::nullopt;
  const std::uint64_t threshold = memory_threshold_mb(total);
  if (cache_bytes && *cache_bytes / k_mb >= threshold) return true;
  return available <= threshold;
}

std::uint64_t memory_threshold_mb(std::optional<std::uint64_t> total_mb) {
  if (!total_mb || *total_mb == 0) return 1024;
  std::uint64_t units = *total_mb / 2048;
  // 16236 MB is 7 units with 1900 left over, so it counts as 8 and gives 1024.
  if (*total_mb % 2048 >= 16) ++units;
  // Units beyond 32 all clamp to 4096; capping first keeps the product in range.
  units = std::min<std::uint64_t>(units, 64);
  return std::clamp<std::uint64_t>(128 * units, 512, 4096);
}

}  // namespace tarvex::engine
