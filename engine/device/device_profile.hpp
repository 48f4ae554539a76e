#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tweaks/groups/display_adapters.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

// What the registry says about the installed Windows.
struct WindowsVersion {
  std::optional<std::string> product_name;
  std::optional<std::string> display_version;
  std::optional<std::uint32_t> build;
  std::optional<std::uint32_t> ubr;  // the update build revision
  bool operator==(const WindowsVersion&) const = default;
};

// The machine as the dashboard describes it.
struct DeviceProfile {
  std::optional<std::uint64_t> ram_mb;
  std::vector<GpuAdapter> gpus;   // display_adapters order
  std::vector<DiskInfo> disks;    // physical_disks order
  std::optional<CpuInfo> cpu;
  std::optional<WindowsVersion> windows;
  bool has_battery = false;
  bool operator==(const DeviceProfile&) const = default;
};

struct SummaryLine {
  std::string label;
  std::string value;
  bool operator==(const SummaryLine&) const = default;
};

// One device-aware adaptation of a tweak group, with its Persian reason.
struct DeviceRecommendation {
  std::string id;
  std::string group;  // a tweak group id
  std::string title;
  std::string reason;
  bool recommended = false;
  bool operator==(const DeviceRecommendation&) const = default;
};

// Reads the profile afresh; never fails (what cannot be read is missing).
DeviceProfile read_device_profile(Host& host);

// The process-wide profile: read through `host` by the first caller (callers
// arriving meanwhile wait for that reading) and kept unchanged afterwards, so
// hardware or Windows changes are seen after a restart. Later hosts are not
// asked.
const DeviceProfile& device_profile(Host& host);

// HKLM "SOFTWARE\Microsoft\Windows NT\CurrentVersion"; nothing when none of
// the four facts can be read.
std::optional<WindowsVersion> windows_version(Host& host);

// Processor, memory, graphics, disks and Windows, each when known; one line
// saying nothing could be read when none is.
std::vector<SummaryLine> hardware_summary_lines(const DeviceProfile& profile);

// Always six rows: islc-thresholds, storage-media, gpu-windows, gpu-vendor,
// power-variant, core-headroom.
std::vector<DeviceRecommendation> device_recommendations(const DeviceProfile& profile);

// The groups of the recommended rows, in row order, each once.
std::vector<std::string> recommended_groups(const DeviceProfile& profile);

std::string windows_text(const WindowsVersion& version);
std::string cpu_text(const CpuInfo& cpu);
std::string disks_text(const std::vector<DiskInfo>& disks);
std::string gpu_text(const GpuAdapter& adapter);
// "Intel", "AMD", or the text of any other maker.
const char* cpu_vendor_name(CpuVendor vendor);

// The edition after "Windows 11", "Windows 10" or "Windows"; nothing for any
// other name or an empty rest.
std::optional<std::string> windows_edition(std::string_view product_name);

}  // namespace tarvex::engine
