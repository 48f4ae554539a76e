#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/sim/sim_machine.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

// Far above any machine a test or the program keeps; a longer file is no
// machine of ours.
inline constexpr std::size_t k_max_machine_file_bytes = 4u * 1024u * 1024u;

// A whole machine's state, for "the machine is as it was" in one assertion.
// Equality ignores only the serial that numbers future duplicated schemes.
class MachineState {
 public:
  explicit MachineState(SimMachine machine) : machine_(std::move(machine)) {}
  const SimMachine& machine() const { return machine_; }
  bool operator==(const MachineState& other) const;

 private:
  SimMachine machine_;
};

// One line per fact (see machine_lines), so a failed EXPECT_EQ reads well.
std::ostream& operator<<(std::ostream& out, const MachineState& state);

// The facts only in `expected` ("- ...") and only in `actual` ("+ ..."),
// e.g. EXPECT_EQ(host.state(), before) << state_difference(before, host.state()).
std::string state_difference(const MachineState& expected, const MachineState& actual);

// `actual` without the keys that hold nothing and that `reference` lacks: the
// keys writes created, which a restore (it puts back values, never keys)
// leaves behind, e.g. EXPECT_EQ(without_created_empty_keys(host.state(), before), before).
MachineState without_created_empty_keys(const MachineState& actual, const MachineState& reference);

// An in-memory Windows machine behind the Host interface.
//
// Behaviour worth knowing:
// - Registry values keep their raw type and bytes and are decoded exactly as
//   on Windows (decode_reg_data). Paths and names ignore ASCII case and keep
//   the case they were created with; subkeys enumerate in case-insensitive
//   order. An empty path component makes the operation fail.
// - Not elevated: HKLM writes and deletes, starting and stopping services,
//   changing tasks, and setting the priority or affinity of any process but
//   `self_pid` and the user's own (SimProcess::user) answer false. Reads keep
//   working.
// - Service waits are logical: a start or stop settles at once by the
//   service's outcome (SimStartOutcome, SimStopOutcome); nothing sleeps.
// - set_failing(operation, true) makes that Host operation answer its failure
//   value (false, nothing, empty) and change nothing; `operation` is the
//   method name, e.g. "reg_write", "running_process_names".
// - Deleting a power scheme deletes its settings key under HKLM
//   "SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes", as Windows does.
// - Thread-safe: every operation and helper takes the one machine mutex.
// - Copying copies the machine and the failure set but not the file binding
//   (two hosts never write one file); moving moves the binding too.
// - Bound to a file (open_file), every change through Host or a helper
//   rewrites the whole machine through write_atomic.
class SimHost final : public Host {
 public:
  SimHost();  // an empty machine, elevated
  explicit SimHost(SimMachine machine);
  SimHost(const SimHost& other);
  SimHost& operator=(const SimHost& other);
  SimHost(SimHost&& other) noexcept;
  SimHost& operator=(SimHost&& other) noexcept;
  ~SimHost() override = default;

  // The embedded machines: a Windows 11 gaming desktop and a laptop.
  static SimHost desktop();
  static SimHost laptop();
  static std::optional<SimHost> from_json(std::string_view text);

  // Loads the machine in `path` when the file holds a valid one; takes
  // `fallback` and writes it there when the file is missing or malformed;
  // then keeps the file up to date. A file that cannot be read or is past
  // k_max_machine_file_bytes answers why, naming the file, and is left alone.
  static Result<SimHost> open_file(const std::filesystem::path& path, const SimHost& fallback);
  std::optional<std::filesystem::path> file_path() const;

  std::string to_json() const;
  MachineState state() const;
  SimMachine machine() const;

  void set_elevated(bool elevated);
  void set_failing(std::string_view operation, bool failing);

  // Arrangement for tests: direct changes that bypass elevation and failure
  // injection. `arrange` runs `edit` under the mutex; it must not call back
  // into this host.
  void arrange(const std::function<void(SimMachine&)>& edit);
  void set_reg_raw(Hive hive, std::string_view path, std::string_view name, std::uint32_t type, std::string_view bytes);
  void set_reg(Hive hive, std::string_view path, std::string_view name, const RegValue& value);
  std::optional<RegData> reg_raw(Hive hive, std::string_view path, std::string_view name) const;
  bool reg_key_exists(Hive hive, std::string_view path) const;
  void create_reg_key(Hive hive, std::string_view path);
  void remove_reg_key(Hive hive, std::string_view path);  // with everything below it
  void add_service(SimService service);                    // replaces one of the same name
  void remove_service(std::string_view name);
  std::optional<SimService> service(std::string_view name) const;
  void add_task(std::string_view path, bool enabled);
  void remove_task(std::string_view path);
  void add_power_scheme(std::string_view guid, std::optional<std::string> name);
  void add_process(SimProcess process);  // replaces one of the same pid; affinity 0 = all processors
  void remove_process(std::uint32_t pid);
  std::optional<SimProcess> process(std::uint32_t pid) const;
  void set_disks(std::vector<DiskInfo> disks);
  void set_battery(bool present);
  void set_cpu(std::optional<SimCpu> cpu);  // nothing: WMI fails and the registry way answers
  void set_memory_mb(std::optional<std::uint64_t> megabytes);

  bool is_elevated() override;
  std::optional<RegValue> reg_read(Hive hive, std::string_view path, std::string_view name) override;
  bool reg_write(Hive hive, std::string_view path, std::string_view name, const RegValue& value) override;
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
  std::optional<bool> service_running(std::string_view name) override;
  bool stop_service(std::string_view name) override;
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

 private:
  bool failing_locked(std::string_view operation) const;
  void changed_locked();
  bool may_change_locked(const SimProcess& process) const;
  std::optional<CpuInfo> cpu_info_locked() const;
  std::uint64_t system_affinity_locked() const;
  void normalise_locked();

  mutable std::mutex machine_mutex_;  // guards every member below
  SimMachine machine_;
  std::set<std::string, std::less<>> failing_;
  std::optional<std::filesystem::path> file_;
};

}  // namespace tarvex::engine
