#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "engine/tweaks/groups/memory_lists.hpp"

namespace tarvex::engine {

// Simulated memory figures and memory lists. The privilege can be enabled
// only while elevated, and stays enabled once it is.
class SimMemoryLists final : public MemoryListApi {
 public:
  // STATUS_PRIVILEGE_NOT_HELD: a command sent without the privilege.
  static constexpr std::int32_t k_status_privilege_not_held = static_cast<std::int32_t>(0xC0000061u);
  // STATUS_UNSUCCESSFUL, answered by a command set to fail.
  static constexpr std::int32_t k_status_failed = static_cast<std::int32_t>(0xC0000001u);

  // A machine of 16 GB with 8 GB available and 1 GB of system cache.
  SimMemoryLists();

  bool enable_profile_privilege() override;
  std::optional<std::int32_t> send_memory_list_command(MemoryListCommand command) override;
  std::optional<MemoryStatus> memory_status() override;
  std::optional<std::uint64_t> system_cache_bytes() override;

  void set_elevated(bool elevated);
  void set_memory_mb(std::uint64_t available_mb, std::uint64_t total_mb);
  // GlobalMemoryStatusEx fails.
  void set_status_failing(bool failing);
  // Nothing: GetPerformanceInfo fails.
  void set_system_cache_mb(std::optional<std::uint64_t> cache_mb);
  // NtSetSystemInformation cannot be found.
  void set_entry_point_missing(bool missing);
  void set_command_failing(MemoryListCommand command, bool failing);

  bool privilege_enabled() const;
  // The commands that reached Windows, in order, whatever they answered.
  std::vector<MemoryListCommand> commands_sent() const;
  // The commands that took effect, in order.
  std::vector<MemoryListCommand> commands_done() const;

 private:
  mutable std::mutex state_mutex_;
  bool elevated_ = true;
  bool privilege_enabled_ = false;
  bool entry_point_missing_ = false;
  bool status_failing_ = false;
  std::uint64_t available_mb_ = 0;
  std::uint64_t total_mb_ = 0;
  std::optional<std::uint64_t> cache_mb_;
  std::set<MemoryListCommand> failing_;
  std::vector<MemoryListCommand> sent_;
  std::vector<MemoryListCommand> done_;
};

}  // namespace tarvex::engine
