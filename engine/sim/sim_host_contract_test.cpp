/*
 * Runs the shared registry contract against SimHost, then checks that the contract can tell a
 * conforming host from a careless one. Hooks reach below the Host interface to plant raw values
 * and remove trees in the simulated machine. The conforming run ends by comparing the whole
 * machine with its earlier state. The careless run wraps a SimHost, breaks two rules on purpose
 * and looks for their names among the failures, while the last run passes no hooks at all.
 */
#include <gtest/gtest.h>

#include "engine/common/utf8.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/registry_contract.hpp"

namespace tarvex::engine {
namespace {

// Both lambdas keep a reference to `host`, so it must outlive the returned hooks. They use the
// arrangement helpers, which bypass elevation and failure injection, and work under HKCU.
testing::RegistryContractHooks sim_hooks(SimHost& host) {
  testing::RegistryContractHooks hooks;
  hooks.plant_raw = [&host](std::string_view path, std::string_view name, std::uint32_t type, std::string_view bytes) {
    host.set_reg_raw(Hive::Hkcu, path, name, type, bytes);
    return true;
  };
  hooks.remove_tree = [&host](std::string_view path) { host.remove_reg_key(Hive::Hkcu, path); };
  return hooks;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += '\n';
  }
  return out;
}

TEST(RegistryContract, SimHostKeepsIt) {
  SimHost host = SimHost::desktop();
  const MachineState before = host.state();
  const std::string prefix = testing::unique_contract_prefix();
  const std::vector<std::string> failures = testing::run_registry_contract(host, prefix, sim_hooks(host));
  EXPECT_TRUE(failures.empty()) << joined(failures);
  // The run removes its own key but may leave the shared parent. An empty key still counts in the
  // state comparison, so the parent has to go before it.
  EXPECT_EQ(host.reg_subkeys(Hive::Hkcu, "Software\\TarvexContractTest").size(), 0u);
  host.remove_reg_key(Hive::Hkcu, "Software\\TarvexContractTest");
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

// A host that breaks two rules, to show the table notices: its lookups are
// case-sensitive and deleting in a missing key creates nothing.
class CarelessHost final : public Host {
 public:
  explicit CarelessHost(SimHost& inner) : inner_(inner) {}

  bool is_elevated() override { return inner_.is_elevated(); }
  // Holds just the path to its exact case; the value name still matches in any case. The raw
  // lookup first rules out values that do not exist.
  std::optional<RegValue> reg_read(Hive hive, std::string_view path, std::string_view name) override {
    const std::optional<RegData> raw = inner_.reg_raw(hive, path, name);
    if (!raw || !exact_case(hive, path)) return std::nullopt;
    return inner_.reg_read(hive, path, name);
  }
  bool reg_write(Hive hive, std::string_view path, std::string_view name, const RegValue& value) override {
    return inner_.reg_write(hive, path, name, value);
  }
  bool reg_delete_value(Hive hive, std::string_view path, std::string_view name) override {
    // Returning here keeps the call from SimHost, which would create the missing key.
    if (!inner_.reg_key_exists(hive, path)) return false;
    return inner_.reg_delete_value(hive, path, name);
  }
  std::vector<std::string> reg_subkeys(Hive hive, std::string_view path) override { return inner_.reg_subkeys(hive, path); }
  // Outside the registry, operations answer their failure value without reaching `inner_`.
  std::vector<DiskInfo> physical_disks() override { return {}; }
  std::optional<std::string> active_power_scheme() override { return std::nullopt; }
  bool set_active_power_scheme(std::string_view) override { return false; }
  std::vector<PowerScheme> power_schemes() override { return {}; }
  std::optional<std::string> duplicate_power_scheme(std::string_view) override { return std::nullopt; }
  bool rename_power_scheme(std::string_view, std::string_view) override { return false; }
  bool delete_power_scheme(std::string_view) override { return false; }
  bool has_battery() override { return false; }
  std::optional<bool> service_running(std::string_view) override { return std::nullopt; }
  bool stop_service(std::string_view) override { return false; }
  bool start_service(std::string_view) override { return false; }
  std::optional<bool> task_enabled(std::string_view) override { return std::nullopt; }
  bool set_task_enabled(std::string_view, bool) override { return false; }
  std::vector<std::uint32_t> process_ids(std::string_view) override { return {}; }
  bool process_alive(std::uint32_t) override { return false; }
  std::optional<std::uint64_t> process_affinity(std::uint32_t) override { return std::nullopt; }
  bool set_process_affinity(std::uint32_t, std::uint64_t) override { return false; }
  std::optional<PriorityClass> process_priority(std::uint32_t) override { return std::nullopt; }
  bool set_process_priority(std::uint32_t, PriorityClass) override { return false; }
  std::optional<CpuInfo> cpu_info() override { return std::nullopt; }
  std::optional<std::uint64_t> total_memory_mb() override { return std::nullopt; }
  std::vector<std::string> running_process_names() override { return {}; }
  std::optional<ProcessIdentity> process_identity(std::uint32_t) override { return std::nullopt; }
  std::optional<std::string> windows_folder() override { return std::nullopt; }

 private:
  // True when every component of the path is spelled as the key was created.
  bool exact_case(Hive hive, std::string_view path) {
    // Walks down from the hive root. For "Software\\Tarvex" it looks for "Software" among the
    // subkeys of "", then for "Tarvex" among those of "Software". reg_subkeys answers names as
    // created, so == is the case check.
    std::string walked;
    std::size_t start = 0;
    while (start <= path.size()) {
      // Without a further backslash, find gives npos and min cuts it to the path's end; `start`
      // then becomes size + 1 and the loop ends. An empty path or a trailing backslash yields an
      // empty part, which matches no key.
      const std::size_t slash = std::min(path.find('\\', start), path.size());
      const std::string_view part = path.substr(start, slash - start);
      bool found = false;
      for (const std::string& name : inner_.reg_subkeys(hive, walked)) found = found || name == part;
      if (!found) return false;
      if (!walked.empty()) walked += '\\';
      walked += part;
      start = slash + 1;
    }
    return true;
  }

  SimHost& inner_;
};

TEST(RegistryContract, NoticesAHostThatBreaksIt) {
  SimHost inner;
  CarelessHost careless(inner);
  // The hooks act on `inner`, so planting and removing skip the wrapper's broken rules.
  const std::vector<std::string> failures =
      testing::run_registry_contract(careless, testing::unique_contract_prefix(), sim_hooks(inner));
  const auto failed = [&](std::string_view name) {
    for (const std::string& f : failures) {
      // The colon check keeps a rule from matching a longer rule name that begins the same way.
      if (f.rfind(name, 0) == 0 && f.size() > name.size() && f[name.size()] == ':') return true;
    }
    return false;
  };
  EXPECT_TRUE(failed("lookups_ignore_case_and_keep_it")) << joined(failures);
  EXPECT_TRUE(failed("delete_in_missing_key_creates_it")) << joined(failures);
  // Rules the wrapper leaves intact must still pass, or the failures above would prove little.
  EXPECT_FALSE(failed("dword_round_trip")) << joined(failures);
  EXPECT_FALSE(failed("raw_text_forms")) << joined(failures);
}

TEST(RegistryContract, RawCasesNeedThePlanter) {
  SimHost host;
  const std::vector<std::string> failures =
      testing::run_registry_contract(host, testing::unique_contract_prefix(), testing::RegistryContractHooks{});
  EXPECT_TRUE(failures.empty()) << joined(failures);
  // With no remove_tree hook the run's own key stays behind, the one child on a machine that began
  // empty.
  EXPECT_EQ(host.reg_subkeys(Hive::Hkcu, "Software\\TarvexContractTest").size(), 1u);
}

}  // namespace
}  // namespace tarvex::engine
