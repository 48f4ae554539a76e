#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/strict_json.hpp"
#include "engine/lighting/controller_probe.hpp"
#include "engine/lighting/lighting_platform.hpp"
#include "engine/lighting/smbios_memory.hpp"

namespace tarvex::engine {

// In sort order.
enum class RgbKind { aura, lamp_array, vendor, ram };
enum class RgbState { detect_only, planned, refused, controlled };
enum class RgbTransport { hid_vendor, win_rt, smbios };
enum class RgbSource { hid, smbios };
enum class RgbReason { write_proof_missing, phase_later, undocumented_protocol, no_user_smbus, query_failed, not_asked, writes_proven };

struct RgbChannel {
  std::string channel;  // "argb" or "rgb"
  std::uint32_t count = 0;
  bool operator==(const RgbChannel&) const = default;
};

struct RgbDevice {
  std::string id;
  std::string name;
  RgbKind kind = RgbKind::ram;
  RgbState state = RgbState::refused;
  RgbTransport transport = RgbTransport::smbios;
  RgbSource source = RgbSource::smbios;
  std::string vendor_id;
  std::string product_id;
  std::vector<RgbChannel> channels;
  std::string firmware;
  std::uint32_t frame_bytes = 0;
  RgbReason reason = RgbReason::no_user_smbus;
  bool probed = false;
  std::string probe_error;
  bool operator==(const RgbDevice&) const = default;
};

// The answer of rgb_status. No colour is ever written, so writes_proven is false.
struct RgbStatus {
  std::vector<RgbDevice> devices;
  bool writes_proven = false;
  bool operator==(const RgbStatus&) const = default;
};

// The controller's vendor and product ids.
inline constexpr std::uint16_t k_aura_vendor = 0x0B05;
inline constexpr std::uint16_t k_aura_product = 0x19AF;

// The identifying part of an interface path: without the leading "\\?\",
// the class GUID and the "#" before it; letters keep their case.
std::string hid_device_id(std::string_view path);

// By kind, then by id byte by byte (a prefix first).
void sort_rgb_devices(std::vector<RgbDevice>& devices);

// What the detector needs beside the platform: the probe of the controller
// and whether the machine's memory size is known.
struct RgbDetection {
  LightingPlatform& platform;
  ControllerProbe& probe;
  bool memory_size_known = false;
};

// Lists the recognised devices afresh; with `ask`, also asks the controller's
// control interface for its firmware and channels when it is present.
RgbStatus detect_rgb_devices(const RgbDetection& detection, bool ask);

// The rows of one detection: classification, probe outcome and modules given.
RgbStatus rgb_status_from(const std::vector<HidDeviceInfo>& interfaces, const ProbeOutcome& probe,
                          const std::vector<MemoryModule>& modules, bool memory_size_known);

// The Aura control interface among `interfaces`: its full path, if any.
std::optional<std::string> aura_control_path(const std::vector<HidDeviceInfo>& interfaces);

json::Json rgb_status_json(const RgbStatus& status);

}  // namespace tarvex::engine
