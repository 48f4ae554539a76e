/*
 * Lists the display adapters found in the registry and works out a vendor for each from its texts.
 * Missing or unusable values do not drop an adapter; they fall back to the next best text.
 */
#include "engine/tweaks/groups/display_adapters.hpp"

#include <algorithm>

#include "engine/common/utf8.hpp"

namespace tarvex::engine {
namespace {

// Exactly four ASCII digits, so "0000" passes while "Properties" and "00000" do not.
bool is_instance_name(std::string_view name) {
  return name.size() == 4 && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Treats a missing value, one of another type and an empty text alike, so callers need a single
// fallback.
std::optional<std::string> non_empty_text(const std::optional<RegValue>& value) {
  if (!value || !value->is_sz() || value->as_sz().empty()) return std::nullopt;
  return value->as_sz();
}

}  // namespace

std::string display_adapter_key(std::string_view instance) {
  std::string key(k_display_class_key);
  key += '\\';
  key += instance;
  return key;
}

std::vector<GpuAdapter> display_adapters(Host& host) {
  std::vector<GpuAdapter> adapters;
  for (const std::string& subkey : host.reg_subkeys(Hive::Hklm, k_display_class_key)) {
    if (!is_instance_name(subkey)) continue;
    const std::string key = display_adapter_key(subkey);
    GpuAdapter adapter;
    adapter.instance = subkey;
    adapter.name = non_empty_text(host.reg_read(Hive::Hklm, key, "DriverDesc")).value_or(subkey);
    // Uses the name already chosen above, so the order is ProviderName, DriverDesc, then the
    // subkey.
    const std::string provider = non_empty_text(host.reg_read(Hive::Hklm, key, "ProviderName")).value_or(adapter.name);
    adapter.driver_version = non_empty_text(host.reg_read(Hive::Hklm, key, "DriverVersion"));
    adapter.vendor = gpu_vendor_of(provider);
    adapters.push_back(std::move(adapter));
  }
  // Names have equal length, so text order is also numeric order.
  std::stable_sort(adapters.begin(), adapters.end(),
                   [](const GpuAdapter& a, const GpuAdapter& b) { return a.instance < b.instance; });
  return adapters;
}

// The first match wins: a text with both "nvidia" and "intel" gives Nvidia.
GpuVendor gpu_vendor_of(std::string_view text) {
  const std::string lower = ascii_lower(text);
  const auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  if (has("nvidia")) return GpuVendor::Nvidia;
  if (has("amd") || has("radeon") || has("advanced micro")) return GpuVendor::Amd;
  if (has("intel")) return GpuVendor::Intel;
  return GpuVendor::Other;
}

}  // namespace tarvex::engine
