/*
 * Sits between a caller and another host, recording the operations overridden here as text keys
 * before handing them on with their arguments unchanged. The overrides share one private helper,
 * which builds the key and then updates a running total and a set of keys under one mutex. The
 * total minus the size of the set is the number of repeated requests. A measurement clears both
 * figures, runs the work, then reads them.
 */
#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "engine/test_support/forwarding_host.hpp"

namespace tarvex::bench {

// Passes every operation on and counts it, keeping the distinct operations
// with their arguments: how often the machine was asked, and how many
// different things it was asked for.
class CountingHost final : public testing::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;

  // Both figures go under one lock, so no operation can be recorded between the two clears. An
  // operation seen before the reset counts as distinct again after it.
  void reset() {
    std::lock_guard lock(counts_mutex_);
    calls_ = 0;
    distinct_.clear();
  }
  // Takes the lock separately from distinct(), so the two results belong together only while no
  // other thread is using the host.
  std::size_t calls() const {
    std::lock_guard lock(counts_mutex_);
    return calls_;
  }
  std::size_t distinct() const {
    std::lock_guard lock(counts_mutex_);
    return distinct_.size();
  }

  // The comma operator runs note first, drops its void result and returns what the inner host
  // gives. The operation is therefore counted even when the inner host reports failure, and the
  // lock is already released when the inner call starts.
  bool is_elevated() override { return note("is_elevated"), inner_.is_elevated(); }
  std::optional<engine::RegValue> reg_read(engine::Hive hive, std::string_view path, std::string_view name) override {
    note("reg_read", hive, path, name);
    return inner_.reg_read(hive, path, name);
  }
  bool reg_write(engine::Hive hive, std::string_view path, std::string_view name, const engine::RegValue& value) override {
    // The value is left out of the key: writing 1 and then 0 to the same name adds two calls but
    // one distinct operation.
    note("reg_write", hive, path, name);
    return inner_.reg_write(hive, path, name, value);
  }
  bool reg_delete_value(engine::Hive hive, std::string_view path, std::string_view name) override {
    note("reg_delete_value", hive, path, name);
    return inner_.reg_delete_value(hive, path, name);
  }
  std::vector<std::string> reg_subkeys(engine::Hive hive, std::string_view path) override {
    note("reg_subkeys", hive, path);
    return inner_.reg_subkeys(hive, path);
  }
  std::vector<engine::DiskInfo> physical_disks() override { return note("physical_disks"), inner_.physical_disks(); }
  std::optional<std::string> active_power_scheme() override {
    return note("active_power_scheme"), inner_.active_power_scheme();
  }
  bool set_active_power_scheme(std::string_view guid) override {
    return note("set_active_power_scheme", guid), inner_.set_active_power_scheme(guid);
  }
  std::vector<engine::PowerScheme> power_schemes() override { return note("power_schemes"), inner_.power_schemes(); }
  std::optional<std::string> duplicate_power_scheme(std::string_view guid) override {
    return note("duplicate_power_scheme", guid), inner_.duplicate_power_scheme(guid);
  }
  bool rename_power_scheme(std::string_view guid, std::string_view name) override {
    return note("rename_power_scheme", guid, name), inner_.rename_power_scheme(guid, name);
  }
  bool delete_power_scheme(std::string_view guid) override {
    return note("delete_power_scheme", guid), inner_.delete_power_scheme(guid);
  }
  bool has_battery() override { return note("has_battery"), inner_.has_battery(); }
  std::optional<bool> service_running(std::string_view name) override {
    return note("service_running", name), inner_.service_running(name);
  }
  bool stop_service(std::string_view name) override { return note("stop_service", name), inner_.stop_service(name); }
  bool start_service(std::string_view name) override { return note("start_service", name), inner_.start_service(name); }
  std::optional<bool> task_enabled(std::string_view path) override {
    return note("task_enabled", path), inner_.task_enabled(path);
  }
  bool set_task_enabled(std::string_view path, bool enabled) override {
    // Only the path enters the key, so enabling and then disabling one task is a single distinct
    // operation.
    return note("set_task_enabled", path), inner_.set_task_enabled(path, enabled);
  }
  std::vector<std::uint32_t> process_ids(std::string_view exe) override {
    return note("process_ids", exe), inner_.process_ids(exe);
  }
  bool process_alive(std::uint32_t pid) override { return note("process_alive", pid), inner_.process_alive(pid); }
  std::optional<std::uint64_t> process_affinity(std::uint32_t pid) override {
    return note("process_affinity", pid), inner_.process_affinity(pid);
  }
  bool set_process_affinity(std::uint32_t pid, std::uint64_t mask) override {
    // The mask stays out of the key, as the priority does in set_process_priority, so distinct
    // counts the processes changed and not the settings given to them.
    return note("set_process_affinity", pid), inner_.set_process_affinity(pid, mask);
  }
  std::optional<engine::PriorityClass> process_priority(std::uint32_t pid) override {
    return note("process_priority", pid), inner_.process_priority(pid);
  }
  bool set_process_priority(std::uint32_t pid, engine::PriorityClass priority) override {
    return note("set_process_priority", pid), inner_.set_process_priority(pid, priority);
  }
  std::optional<engine::CpuInfo> cpu_info() override { return note("cpu_info"), inner_.cpu_info(); }
  std::optional<std::uint64_t> total_memory_mb() override { return note("total_memory_mb"), inner_.total_memory_mb(); }
  std::vector<std::string> running_process_names() override {
    return note("running_process_names"), inner_.running_process_names();
  }

 private:
  // The hive is part of the key so that the same path and name under Hklm and Hkcu stay two
  // distinct operations.
  static void append(std::string& key, engine::Hive hive) { key += hive == engine::Hive::Hklm ? "|hklm" : "|hkcu"; }
  static void append(std::string& key, std::string_view text) { (key += '|') += text; }
  static void append(std::string& key, std::uint32_t number) { (key += '|') += std::to_string(number); }

  // Starts the key with the operation name and lets the fold add the arguments from left to right,
  // each after a bar, picking the append overload by type. Reading name B at path Software\A in
  // Hkcu gives reg_read|hkcu|Software\A|B, and an operation without arguments is just its name.
  // The key is built before locking, which keeps string work out of the critical section.
  template <class... Args>
  void note(std::string_view operation, const Args&... args) {
    std::string key(operation);
    (append(key, args), ...);
    std::lock_guard lock(counts_mutex_);
    ++calls_;
    distinct_.insert(std::move(key));
  }

  // Guards calls_ and distinct_ together; mutable because the const readers must lock it too.
  mutable std::mutex counts_mutex_;
  std::size_t calls_ = 0;
  std::set<std::string> distinct_;
};

}  // namespace tarvex::bench
