#pragma once

// The registry behaviour every Host must show, as one table that runs against
// SimHost on Linux and against WindowsHost under Wine.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tweaks/host/host.hpp"

namespace tarvex::testing {

struct RegistryContractHooks {
  // Stores a value of any type and raw bytes under HKCU, as RegSetValueExW
  // does; Host itself writes only REG_DWORD and REG_SZ. When empty, the
  // cases that need it are skipped.
  std::function<bool(std::string_view path, std::string_view name, std::uint32_t type, std::string_view bytes)> plant_raw;
  // Optional: deletes an HKCU key with everything below it, after the run.
  std::function<void(std::string_view path)> remove_tree;
};

// Everything a case may touch: its own fresh key under HKCU.
struct RegistryContractScope {
  engine::Host& host;
  const RegistryContractHooks& hooks;
  std::string key;  // e.g. Software\TarvexContractTest\<unique>\<case>
  std::vector<std::string>& failures;

  std::string sub(std::string_view name) const {
    std::string path = key;
    path += '\\';
    path += name;
    return path;
  }
  void fail(std::string message) const { failures.push_back(std::move(message)); }
};

struct RegistryContractCase {
  const char* name;
  bool needs_plant_raw;
  void (*run)(const RegistryContractScope& scope);
};

const std::vector<RegistryContractCase>& registry_contract_cases();

// "Software\TarvexContractTest\<process id>-<nanoseconds>", fresh per call.
std::string unique_contract_prefix();

// Runs every case under `prefix` (each in its own subkey) and answers the
// failures as "case name: what differed"; empty when the host keeps the contract.
std::vector<std::string> run_registry_contract(engine::Host& host, std::string_view prefix,
                                               const RegistryContractHooks& hooks);

}  // namespace tarvex::testing
