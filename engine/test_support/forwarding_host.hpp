/*
 * Puts a pass-through layer between code that takes a Host and the Host that does the work. Each
 * override hands its arguments to inner_ unchanged and returns the answer as it came, a false or
 * an empty optional included, with nothing cached or checked on the way. The members call inner_
 * directly and not one another, so a derived class that replaces one operation leaves the others
 * as they were. The only state added here is the reference given at construction.
 */
#pragma once

#include "engine/tweaks/host/host.hpp"

namespace tarvex::testing {

// A Host that passes every operation on to another one; a test overrides the
// operations it wants to watch or change.
class ForwardingHost : public engine::Host {
 public:
  // Keeps a reference and takes no ownership, so the inner host must outlive this object. Being
  // explicit, it stops a Host from silently turning into a wrapper where a ForwardingHost is
  // expected.
  explicit ForwardingHost(engine::Host& inner) : inner_(inner) {}

  bool is_elevated() override { return inner_.is_elevated(); }
  std::optional<engine::RegValue> reg_read(engine::Hive hive, std::string_view path, std::string_view name) override { return inner_.reg_read(hive, path, name); }
  // A derived class that counts or refuses writes replaces this and calls inner_.reg_write itself
  // when the write should still go through. Calls the inner host makes to its own reg_write do not
  // pass here.
  bool reg_write(engine::Hive hive, std::string_view path, std::string_view name, const engine::RegValue& value) override { return inner_.reg_write(hive, path, name, value); }
  bool reg_delete_value(engine::Hive hive, std::string_view path, std::string_view name) override { return inner_.reg_delete_value(hive, path, name); }
  std::vector<std::string> reg_subkeys(engine::Hive hive, std::string_view path) override { return inner_.reg_subkeys(hive, path); }
  std::vector<engine::DiskInfo> physical_disks() override { return inner_.physical_disks(); }
  std::optional<std::string> active_power_scheme() override { return inner_.active_power_scheme(); }
  bool set_active_power_scheme(std::string_view guid) override { return inner_.set_active_power_scheme(guid); }
  std::vector<engine::PowerScheme> power_schemes() override { return inner_.power_schemes(); }
  std::optional<std::string> duplicate_power_scheme(std::string_view source_guid) override { return inner_.duplicate_power_scheme(source_guid); }
  bool rename_power_scheme(std::string_view guid, std::string_view name) override { return inner_.rename_power_scheme(guid, name); }
  bool delete_power_scheme(std::string_view guid) override { return inner_.delete_power_scheme(guid); }
  bool has_battery() override { return inner_.has_battery(); }
  std::optional<bool> service_running(std::string_view name) override { return inner_.service_running(name); }
  bool stop_service(std::string_view name) override { return inner_.stop_service(name); }
  bool start_service(std::string_view name) override { return inner_.start_service(name); }
  std::optional<bool> task_enabled(std::string_view path) override { return inner_.task_enabled(path); }
  bool set_task_enabled(std::string_view path, bool enabled) override { return inner_.set_task_enabled(path, enabled); }
  std::vector<std::uint32_t> process_ids(std::string_view exe_name) override { return inner_.process_ids(exe_name); }
  bool process_alive(std::uint32_t pid) override { return inner_.process_alive(pid); }
  std::optional<std::uint64_t> process_affinity(std::uint32_t pid) override { return inner_.process_affinity(pid); }
  bool set_process_affinity(std::uint32_t pid, std::uint64_t mask) override { return inner_.set_process_affinity(pid, mask); }
  std::optional<engine::PriorityClass> process_priority(std::uint32_t pid) override { return inner_.process_priority(pid); }
  bool set_process_priority(std::uint32_t pid, engine::PriorityClass priority) override { return inner_.set_process_priority(pid, priority); }
  std::optional<engine::CpuInfo> cpu_info() override { return inner_.cpu_info(); }
  std::optional<std::uint64_t> total_memory_mb() override { return inner_.total_memory_mb(); }
  std::vector<std::string> running_process_names() override { return inner_.running_process_names(); }
  std::optional<engine::ProcessIdentity> process_identity(std::uint32_t pid) override { return inner_.process_identity(pid); }
  std::optional<std::string> windows_folder() override { return inner_.windows_folder(); }

 protected:
  // Protected so that an override can still reach the wrapped operation. A reference cannot be
  // reseated, so one object forwards to the same host for its whole life.
  engine::Host& inner_;
};

}  // namespace tarvex::testing
