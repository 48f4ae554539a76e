#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/lighting/lighting_platform.hpp"

namespace tarvex::engine {

// One memory device structure (type 17) of the SMBIOS table; the texts as
// stored there, not trimmed.
struct MemoryModule {
  std::string manufacturer;
  std::string part_number;
  std::string locator;
  bool operator==(const MemoryModule&) const = default;
};

// The memory devices of a raw SMBIOS table, with or without the 8-byte header
// of the raw form, in table order. Every read is checked against the data: a
// short or malformed structure ends the walk and keeps what came before it.
std::vector<MemoryModule> memory_modules_from_smbios(std::span<const std::uint8_t> data);

// memory_modules_from_smbios over the platform's table.
std::vector<MemoryModule> read_memory_modules(LightingPlatform& platform);

}  // namespace tarvex::engine
