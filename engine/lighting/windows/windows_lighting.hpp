#pragma once

#include "engine/lighting/lighting_platform.hpp"

namespace tarvex::engine {

// HID interfaces through SetupAPI and the HID library, the raw SMBIOS table
// through GetSystemFirmwareTable, and the control interface opened for
// overlapped reports, so every transfer can be cancelled at its deadline.
class WindowsLighting final : public LightingPlatform {
 public:
  std::vector<HidDeviceInfo> enumerate_hid_interfaces() override;
  std::vector<std::uint8_t> smbios_table() override;
  Result<std::unique_ptr<HidControlPort>> open_control_interface(std::string_view path) override;
};

}  // namespace tarvex::engine
