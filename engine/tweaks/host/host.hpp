#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvex::engine {

// The two registry roots the program uses.
enum class Hive { Hkcu = 0, Hklm = 1 };

// A registry value as the program knows it: REG_DWORD or REG_SZ.
struct RegValue {
  std::variant<std::uint32_t, std::string> data;

  static RegValue dword(std::uint32_t v) { return RegValue{v}; }
  static RegValue sz(std::string v) { return RegValue{std::move(v)}; }
  bool is_dword() const { return data.index() == 0; }
  bool is_sz() const { return data.index() == 1; }
  std::uint32_t as_dword() const { return std::get<0>(data); }
  const std::string& as_sz() const { return std::get<1>(data); }
  bool operator==(const RegValue&) const = default;
};

enum class DiskMedia { SolidState = 0, HardDisk = 1, Other = 2 };

struct DiskInfo {
  std::string name;
  DiskMedia media = DiskMedia::Other;
  bool operator==(const DiskInfo&) const = default;
};

struct PowerScheme {
  std::string guid;  // lower-case 8-4-4-4-12, no braces
  std::string name;  // empty when the name cannot be read
  bool operator==(const PowerScheme&) const = default;
};

enum class CpuVendor { Intel = 0, Amd = 1, Other = 2, Undetermined = 3 };

struct CpuInfo {
  std::optional<std::string> name;
  std::optional<std::uint32_t> cores;
  std::optional<std::uint32_t> logical_processors;
  CpuVendor vendor = CpuVendor::Other;
  bool operator==(const CpuInfo&) const = default;
};

enum class PriorityClass { Idle = 0, BelowNormal = 1, Normal = 2, AboveNormal = 3, High = 4, Realtime = 5 };

// What tells one process from a later one that Windows gave the same id: the
// full path of its image and its creation time (100 ns ticks since 1601).
struct ProcessIdentity {
  std::string image;
  std::uint64_t created = 0;
  bool operator==(const ProcessIdentity&) const = default;
};

// Every way the engine touches the machine. Operations never report errors:
// a failure is false, nothing or an empty list. The order is fixed.
class Host {
 public:
  virtual ~Host() = default;

  virtual bool is_elevated() = 0;
  virtual std::optional<RegValue> reg_read(Hive hive, std::string_view path, std::string_view name) = 0;
  virtual bool reg_write(Hive hive, std::string_view path, std::string_view name, const RegValue& value) = 0;
  virtual bool reg_delete_value(Hive hive, std::string_view path, std::string_view name) = 0;
  virtual std::vector<std::string> reg_subkeys(Hive hive, std::string_view path) = 0;
  virtual std::vector<DiskInfo> physical_disks() = 0;
  virtual std::optional<std::string> active_power_scheme() = 0;
  virtual bool set_active_power_scheme(std::string_view guid) = 0;
  virtual std::vector<PowerScheme> power_schemes() = 0;
  virtual std::optional<std::string> duplicate_power_scheme(std::string_view source_guid) = 0;
  virtual bool rename_power_scheme(std::string_view guid, std::string_view name) = 0;
  virtual bool delete_power_scheme(std::string_view guid) = 0;
  virtual bool has_battery() = 0;
  virtual std::optional<bool> service_running(std::string_view name) = 0;
  virtual bool stop_service(std::string_view name) = 0;
  virtual bool start_service(std::string_view name) = 0;
  virtual std::optional<bool> task_enabled(std::string_view path) = 0;
  virtual bool set_task_enabled(std::string_view path, bool enabled) = 0;
  virtual std::vector<std::uint32_t> process_ids(std::string_view exe_name) = 0;
  virtual bool process_alive(std::uint32_t pid) = 0;
  virtual std::optional<std::uint64_t> process_affinity(std::uint32_t pid) = 0;
  virtual bool set_process_affinity(std::uint32_t pid, std::uint64_t mask) = 0;
  virtual std::optional<PriorityClass> process_priority(std::uint32_t pid) = 0;
  virtual bool set_process_priority(std::uint32_t pid, PriorityClass priority) = 0;
  virtual std::optional<CpuInfo> cpu_info() = 0;
  virtual std::optional<std::uint64_t> total_memory_mb() = 0;

  // Not among the table's operations, but every implementation can answer them.
  // The executable file names of all running processes, in snapshot order.
  virtual std::vector<std::string> running_process_names() = 0;
  // The process's image path and creation time; nothing when the process
  // cannot be opened for limited query or either cannot be read.
  virtual std::optional<ProcessIdentity> process_identity(std::uint32_t pid) = 0;
  // The Windows folder, such as C:\Windows; nothing when it cannot be read.
  virtual std::optional<std::string> windows_folder() = 0;
};

// A parsed GUID: its text form is `guid_text`.
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::uint8_t data4[8] = {};
  bool operator==(const Guid&) const = default;
};

std::optional<Guid> parse_guid(std::string_view text);
std::string guid_text(const Guid& guid);

CpuVendor cpu_vendor_of(std::string_view text);

}  // namespace tarvex::engine
