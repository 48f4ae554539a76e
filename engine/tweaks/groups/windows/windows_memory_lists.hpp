#pragma once

#include "engine/tweaks/groups/memory_lists.hpp"

namespace tarvex::engine {

// The memory-list purge and memory figures of Windows: the process token,
// ntdll's NtSetSystemInformation, GlobalMemoryStatusEx and GetPerformanceInfo.
class WindowsMemoryLists final : public MemoryListApi {
 public:
  bool enable_profile_privilege() override;
  std::optional<std::int32_t> send_memory_list_command(MemoryListCommand command) override;
  std::optional<MemoryStatus> memory_status() override;
  std::optional<std::uint64_t> system_cache_bytes() override;
};

}  // namespace tarvex::engine
