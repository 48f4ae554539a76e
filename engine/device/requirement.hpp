#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

// Driver family of a network adapter, from its provider name.
enum class NicFamily { Intel = 0, Realtek = 1, Other = 2, Undetermined = 3 };

// The condition a tweak item needs of the machine.
struct NoRequirement {
  bool operator==(const NoRequirement&) const = default;
};
struct MinRamMb {
  std::uint64_t megabytes = 0;
  bool operator==(const MinRamMb&) const = default;
};
struct NicFamilies {
  std::vector<NicFamily> allowed;
  bool operator==(const NicFamilies&) const = default;
};
struct CpuVendors {
  std::vector<CpuVendor> allowed;
  bool operator==(const CpuVendors&) const = default;
};
using Requirement = std::variant<NoRequirement, MinRamMb, NicFamilies, CpuVendors>;

inline bool has_requirement(const Requirement& requirement) {
  return !std::holds_alternative<NoRequirement>(requirement);
}

// The few facts the requirements depend on.
struct DeviceFacts {
  std::optional<std::uint64_t> ram_mb;
  CpuVendor cpu_vendor = CpuVendor::Undetermined;
  std::vector<NicFamily> nic_families;  // one per adapter instance, registry order
  bool operator==(const DeviceFacts&) const = default;
};

NicFamily nic_family_of(std::string_view provider_name);

// Nothing when the requirement is met, otherwise the Persian reason. A
// requirement of none is always met.
std::optional<std::string> check_requirement(const Requirement& requirement, const DeviceFacts& facts);

}  // namespace tarvex::engine
