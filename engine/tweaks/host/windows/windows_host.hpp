/*
 * Declares the Host implementation that turns calls into Windows operations and reports the
 * outcome through the return value alone. Lookups that can fail return an empty optional, lists
 * come back as vectors, and calls that change something return a bool. The process calls work on
 * bare pids, such as those process_ids returns.
 */
#pragma once

#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

// The host on real Windows: Win32, WMI and schtasks.exe. It keeps no state
// and no handle between calls, so one value serves every thread at once.
class WindowsHost final : public Host {
 public:
  // Hides the free is_elevated below inside this class, so a member that wants that one has to
  // qualify it with the namespace.
  bool is_elevated() override;
  std::optional<RegValue> reg_read(Hive hive, std::string_view path, std::string_view name) override;
  bool reg_write(Hive hive, std::string_view path, std::string_view name, const RegValue& value) override;
  // False when the value is absent. A missing key is created on the way and stays behind, empty.
  bool reg_delete_value(Hive hive, std::string_view path, std::string_view name) override;
  std::vector<std::string> reg_subkeys(Hive hive, std::string_view path) override;
  std::vector<DiskInfo> physical_disks() override;
  std::optional<std::string> active_power_scheme() override;
  bool set_active_power_scheme(std::string_view guid) override;
  std::vector<PowerScheme> power_schemes() override;
  std::optional<std::string> duplicate_power_scheme(std::string_view source_guid) override;
  bool rename_power_scheme(std::string_view guid, std::string_view name) override;
  bool delete_power_scheme(std::string_view guid) override;
  bool has_battery() override;
  // Empty for a service that does not exist, so false means it exists but is not running.
  std::optional<bool> service_running(std::string_view name) override;
  bool stop_service(std::string_view name) override;
  // Waits until the service runs. One that already runs counts as success, and one still stopping
  // is waited out first.
  bool start_service(std::string_view name) override;
  std::optional<bool> task_enabled(std::string_view path) override;
  bool set_task_enabled(std::string_view path, bool enabled) override;
  std::vector<std::uint32_t> process_ids(std::string_view exe_name) override;
  bool process_alive(std::uint32_t pid) override;
  std::optional<std::uint64_t> process_affinity(std::uint32_t pid) override;
  bool set_process_affinity(std::uint32_t pid, std::uint64_t mask) override;
  std::optional<PriorityClass> process_priority(std::uint32_t pid) override;
  bool set_process_priority(std::uint32_t pid, PriorityClass priority) override;
  std::optional<CpuInfo> cpu_info() override;
  std::optional<std::uint64_t> total_memory_mb() override;
  std::vector<std::string> running_process_names() override;
  std::optional<ProcessIdentity> process_identity(std::uint32_t pid) override;
  std::optional<std::string> windows_folder() override;
};

// Whether this process's token is elevated; false when it cannot be read.
bool is_elevated();

}  // namespace tarvex::engine
