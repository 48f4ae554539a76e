/*
 * Provides the graphics tweaks in two parts. The fixed registry values come from gpu_items as
 * plain data. The vendor values sit under each adapter's own key, so they are looked up on the
 * machine by gpu_vendor_keys, which both the capture and the apply hook call. Capture has to come
 * first, as it stores the values that apply overwrites. The restore check then limits what may be
 * written back to the adapter keys and names used here.
 */
#include "engine/tweaks/groups/gpu.hpp"

#include <algorithm>

#include "engine/common/utf8.hpp"
#include "engine/tweaks/groups/capture_keys.hpp"
#include "engine/tweaks/groups/group_texts.hpp"

namespace tarvex::engine {
namespace {

namespace gpu_texts = group_texts::gpu;

constexpr const char* k_graphics_drivers = "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers";
constexpr const char* k_dvr_policy = "SOFTWARE\\Policies\\Microsoft\\Windows\\GameDVR";

// The admin flag follows from the hive, so Hklm rows need rights and Hkcu rows do not.
RegTweak item(const char* title, const char* note, const char* section, const char* section_title, Hive hive,
              const char* path, const char* name, std::uint32_t value) {
  return RegTweak{NoRequirement{}, title, note, section, section_title, Impact::Moderate,
                  RegValue::dword(value), path, name, hive, hive == Hive::Hklm};
}

ItemView gpu_power_view(const char* title, const char* note) {
  return ItemView{NoRequirement{}, title, note, "gpu_power", gpu_texts::section_gpu_power, Impact::Moderate};
}

// Accepts the class key, one backslash and four digits, and nothing longer or deeper.
bool is_display_adapter_key(std::string_view path) {
  const std::string_view prefix = k_display_class_key;
  // The 5 stands for the backslash and the four digits. The size is checked first, so the index
  // and substrings below stay in range. The prefix is compared without regard to case, as registry
  // paths are.
  if (path.size() != prefix.size() + 5 || !iequals_ascii(path.substr(0, prefix.size()), prefix)) return false;
  if (path[prefix.size()] != '\\') return false;
  const std::string_view instance = path.substr(prefix.size() + 1);
  return std::all_of(instance.begin(), instance.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Each row applies only to adapters of its vendor; Intel adapters have none and so get no changes.
const std::array<GpuVendorKey, 2> GPU_VENDOR_KEYS = {{
    {gpu_power_view(gpu_texts::amd_ulps_title, gpu_texts::amd_ulps_note), "EnableUlps", 0, GpuVendor::Amd},
    {gpu_power_view(gpu_texts::nvidia_pstate_title, gpu_texts::nvidia_pstate_note), "DisableDynamicPstate", 1,
     GpuVendor::Nvidia},
}};

std::vector<RegTweak> gpu_items() {
  return {
      item(gpu_texts::hags_title, gpu_texts::hags_note, "gpu_scheduling", gpu_texts::section_gpu_scheduling, Hive::Hklm,
           k_graphics_drivers, "HwSchMode", 2),
      item(gpu_texts::dvr_policy_title, gpu_texts::dvr_policy_note, "capture", gpu_texts::section_capture, Hive::Hklm,
           k_dvr_policy, "AllowGameDVR", 0),
      item(gpu_texts::dvr_user_title, gpu_texts::dvr_user_note, "capture", gpu_texts::section_capture, Hive::Hkcu,
           k_game_config_store, "GameDVR_Enabled", 0),
      item(gpu_texts::fse_title, gpu_texts::fse_note, "fullscreen", gpu_texts::section_fullscreen, Hive::Hkcu,
           k_game_config_store, "GameDVR_FSEBehaviorMode", 2),
      item(gpu_texts::honor_user_title, gpu_texts::honor_user_note, "fullscreen", gpu_texts::section_fullscreen, Hive::Hkcu,
           k_game_config_store, "GameDVR_HonorUserFSEBehaviorMode", 1),
      item(gpu_texts::dxgi_title, gpu_texts::dxgi_note, "fullscreen", gpu_texts::section_fullscreen, Hive::Hkcu,
           k_game_config_store, "GameDVR_DXGIHonorFSEWindowsCompatible", 1),
      item(gpu_texts::app_capture_title, gpu_texts::app_capture_note, "capture", gpu_texts::section_capture, Hive::Hkcu,
           k_game_dvr, "AppCaptureEnabled", 0),
  };
}

// Pairs each adapter with its vendor's rows and returns the old and the new value together. It
// only reads, so it can be called before any change.
std::vector<GpuKeyChange> gpu_vendor_keys(Host& host) {
  std::vector<GpuKeyChange> changes;
  for (const GpuAdapter& adapter : display_adapters(host)) {
    if (adapter.vendor == GpuVendor::Other) continue;
    const std::string path = display_adapter_key(adapter.instance);
    for (const GpuVendorKey& row : GPU_VENDOR_KEYS) {
      if (row.vendor != adapter.vendor) continue;
      auto current = host.reg_read(Hive::Hklm, path, row.value_name);
      // A value the driver has not set is left absent, so this part creates no new ones.
      if (!current) continue;
      // Keeps the kind of value found: a number stays a number, anything else becomes text, so 0
      // is written as "0". This has to be settled before current is moved from in the next line.
      RegValue value = current->is_dword() ? RegValue::dword(row.value) : RegValue::sz(std::to_string(row.value));
      changes.push_back(GpuKeyChange{path, row.value_name, std::move(*current), std::move(value)});
    }
  }
  return changes;
}

// Stores the previous value, not the new one, in the same list as the other registry records.
void gpu_capture(Host& host, Snapshot& snapshot) {
  for (GpuKeyChange& change : gpu_vendor_keys(host)) {
    snapshot.regs.push_back(RegSnapshot{Hive::Hklm, std::move(change.path), std::string(change.name),
                                        std::move(change.previous)});
  }
}

// Looks the keys up again instead of reusing those found by the capture. A failed write is ignored
// and the loop goes on.
void gpu_apply(Host& host, const Snapshot*, ApplyJournal&) {
  for (const GpuKeyChange& change : gpu_vendor_keys(host)) {
    (void)host.reg_write(Hive::Hklm, change.path, change.name, change.value);
  }
}

// Accepts an entry only if it is a registry value in Hklm, under an adapter key, with a name from
// GPU_VENDOR_KEYS. The vendor is not compared, so either name passes for any adapter.
bool gpu_may_restore(const RestoreEntry& entry) {
  const auto* reg = std::get_if<RegEntry>(&entry);
  if (reg == nullptr || reg->reg.hive != Hive::Hklm || !is_display_adapter_key(reg->reg.path)) return false;
  return std::any_of(GPU_VENDOR_KEYS.begin(), GPU_VENDOR_KEYS.end(),
                     [&](const GpuVendorKey& row) { return iequals_ascii(reg->reg.name, row.value_name); });
}

}  // namespace tarvex::engine
