#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

// The display adapters' device class; each adapter is a four-digit subkey.
inline constexpr std::string_view k_display_class_key =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

enum class GpuVendor { Nvidia = 0, Amd = 1, Intel = 2, Other = 3 };

struct GpuAdapter {
  std::string instance;                       // the subkey, "0000"
  std::string name;                           // DriverDesc, else the instance
  std::optional<std::string> driver_version;  // DriverVersion when a non-empty text
  GpuVendor vendor = GpuVendor::Other;        // from ProviderName, else the name
  bool operator==(const GpuAdapter&) const = default;
};

// The adapters under the display class key, sorted by instance; reads only.
// Empty when the key cannot be listed.
std::vector<GpuAdapter> display_adapters(Host& host);

// ASCII-case-insensitive: "nvidia"; then "amd", "radeon", "advanced micro";
// then "intel"; otherwise Other.
GpuVendor gpu_vendor_of(std::string_view text);

// The key of one adapter: class key, "\", instance.
std::string display_adapter_key(std::string_view instance);

}  // namespace tarvex::engine
