#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tarvex::engine {

// Memory-list commands of NtSetSystemInformation(SystemMemoryListInformation),
// always sent in this order.
enum class MemoryListCommand : std::uint32_t {
  EmptyWorkingSets = 2,
  FlushModifiedList = 3,
  PurgeStandbyList = 4,
};

inline constexpr std::array<MemoryListCommand, 3> k_memory_list_commands = {
    MemoryListCommand::EmptyWorkingSets,
    MemoryListCommand::FlushModifiedList,
    MemoryListCommand::PurgeStandbyList,
};

// GlobalMemoryStatusEx's physical-memory figures.
struct MemoryStatus {
  std::uint64_t available_bytes = 0;
  std::uint64_t total_bytes = 0;
};

// The Windows calls behind the memory-list purge and its memory test, behind
// an interface so that a simulated machine can stand in for Windows.
class MemoryListApi {
 public:
  virtual ~MemoryListApi() = default;

  // Enables SeProfileSingleProcessPrivilege in the process token: true only
  // when AdjustTokenPrivileges succeeded with last error 0 (not elevated gives
  // ERROR_NOT_ALL_ASSIGNED). The privilege is never disabled again.
  virtual bool enable_profile_privilege() = 0;

  // One NtSetSystemInformation(80, &command, 4), the entry point resolved
  // afresh: its NTSTATUS, or nothing when it cannot be found.
  virtual std::optional<std::int32_t> send_memory_list_command(MemoryListCommand command) = 0;

  // GlobalMemoryStatusEx; nothing when it fails.
  virtual std::optional<MemoryStatus> memory_status() = 0;

  // GetPerformanceInfo's SystemCache × PageSize; nothing when it fails.
  virtual std::optional<std::uint64_t> system_cache_bytes() = 0;
};

// True when at least one command succeeded; false without sending any when
// the privilege cannot be enabled.
bool purge_memory_lists(MemoryListApi& api);

// True when the system cache is at or above the threshold, or available
// memory at or below it. Unreadable figures count conservatively.
bool memory_needs_purge(MemoryListApi& api);

// 128 MB per 2 GB of memory (a remainder under 16 MB ignored), within
// 512..4096; 1024 when the total is unknown or 0.
std::uint64_t memory_threshold_mb(std::optional<std::uint64_t> total_mb);

}  // namespace tarvex::engine
