// The registry contract that SimHost keeps on Linux, run against the real
// registry through WindowsHost.

#include <gtest/gtest.h>

#include <windows.h>

#include "engine/common/windows/win_text.hpp"
#include "engine/test_support/registry_contract.hpp"
#include "engine/tweaks/host/windows/win32_handles.hpp"
#include "engine/tweaks/host/windows/windows_host.hpp"

namespace tarvex::engine {
namespace {

// Stores the bytes under HKCU with exactly the given type and length, creating the key if needed,
// so malformed values reach the registry unchanged. False when either the key or the value cannot
// be written.
bool plant_raw(std::string_view path, std::string_view name, std::uint32_t type, std::string_view bytes) {
  HKEY raw = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, to_wide(path).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &raw, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const RegKey key(raw);
  return RegSetValueExW(key.get(), to_wide(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

TEST(WindowsHostRegistryContract, RealRegistryKeepsTheContract) {
  testing::RegistryContractHooks hooks;
  hooks.plant_raw = plant_raw;
  hooks.remove_tree = [](std::string_view path) { RegDeleteTreeW(HKEY_CURRENT_USER, to_wide(path).c_str()); };
  WindowsHost host;
  const std::string prefix = testing::unique_contract_prefix();
  // Each failure string becomes a non-fatal failure of its own, so one run lists them all and the
  // check for leftovers below still runs.
  for (const std::string& failure : testing::run_registry_contract(host, prefix, hooks)) ADD_FAILURE() << failure;

  HKEY left = nullptr;
  const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(prefix).c_str(), 0, KEY_READ, &left);
  // Only a successful open yields a handle to close. Success here is the failing case: the prefix
  // key should be gone by now.
  if (opened == ERROR_SUCCESS) RegCloseKey(left);
  EXPECT_NE(opened, ERROR_SUCCESS) << "the contract's keys were left behind";
}

}  // namespace
}  // namespace tarvex::engine
