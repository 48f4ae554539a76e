/*
 * Gathers the memory size, the processor vendor and the family of each network adapter from the
 * host. read_device_facts reads afresh on every call, while device_facts keeps the first outcome
 * for the life of the process, so its later calls ignore their `host`.
 */
#include "engine/device/device_facts.hpp"

#include <mutex>

#include "engine/common/unicode_lower.hpp"

namespace tarvex::engine {
namespace {

// Undetermined means the value was missing or not a string; Other means it was read and named
// neither vendor. "GenuineIntel" matches once lowered.
CpuVendor vendor_from_identifier(const std::optional<RegValue>& value) {
  if (!value || !value->is_sz()) return CpuVendor::Undetermined;
  const std::string lower = unicode_lower(value->as_sz());
  if (lower.find("intel") != std::string::npos) return CpuVendor::Intel;
  if (lower.find("amd") != std::string::npos) return CpuVendor::Amd;
  return CpuVendor::Other;
}

}  // namespace

// "0007" passes; "Properties" and "007" do not.
bool is_adapter_subkey(std::string_view name) {
  if (name.size() != 4) return false;
  for (const char c : name) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

DeviceFacts read_device_facts(Host& host) {
  DeviceFacts facts;
  facts.ram_mb = host.total_memory_mb();
  facts.cpu_vendor =
      vendor_from_identifier(host.reg_read(Hive::Hklm, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                                           "VendorIdentifier"));
  for (const std::string& name : host.reg_subkeys(Hive::Hklm, k_network_class_key)) {
    if (!is_adapter_subkey(name)) continue;
    const std::string key = std::string(k_network_class_key) + "\\" + name;
    const auto provider = host.reg_read(Hive::Hklm, key, "ProviderName");
    // An adapter whose provider cannot be read still gets an entry, so the list's length matches
    // the adapter subkeys.
    facts.nic_families.push_back(provider && provider->is_sz() ? nic_family_of(provider->as_sz())
                                                               : NicFamily::Undetermined);
  }
  return facts;
}

const DeviceFacts& device_facts(Host& host) {
  static std::once_flag read_once;
  static DeviceFacts facts;
  std::call_once(read_once, [&host] {
    // An exception leaving call_once would keep the flag unset and the next call would read again;
    // caught here, a failure settles on default facts.
    try {
      facts = read_device_facts(host);
    } catch (...) {
      facts = DeviceFacts{};
    }
  });
  return facts;
}

}  // namespace tarvex::engine
