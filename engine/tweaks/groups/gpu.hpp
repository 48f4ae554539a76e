#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tweaks/groups/display_adapters.hpp"
#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The GPU group: GPU scheduling, capture off and per-adapter driver power values.
std::vector<RegTweak> gpu_items();
void gpu_capture(Host& host, Snapshot& snapshot);
void gpu_apply(Host& host, const Snapshot* stored, ApplyJournal& journal);

// What the hooks may have changed; a restore puts back nothing else.
bool gpu_may_restore(const RestoreEntry& entry);

// One power-state value of a vendor's driver key, with its dashboard view.
struct GpuVendorKey {
  ItemView view;
  std::string_view value_name;
  std::uint32_t value = 0;
  GpuVendor vendor = GpuVendor::Other;
};

// AMD's EnableUlps 0, then NVIDIA's DisableDynamicPstate 1.
extern const std::array<GpuVendorKey, 2> GPU_VENDOR_KEYS;

// One planned driver-key write.
struct GpuKeyChange {
  std::string path;  // the adapter's key
  std::string_view name;
  RegValue previous;  // the value found now
  RegValue value;     // of the same kind as the previous one
  bool operator==(const GpuKeyChange&) const = default;
};

// For each AMD or NVIDIA adapter, in instance order, its vendor's values that
// already exist in its driver key; the program never creates them.
std::vector<GpuKeyChange> gpu_vendor_keys(Host& host);

}  // namespace tarvex::engine
