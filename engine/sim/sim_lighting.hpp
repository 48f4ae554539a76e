#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lighting/lighting_platform.hpp"
#include "engine/sim/sim_host.hpp"

namespace tarvex::engine {

// The lighting side of the simulated machine: the HID interfaces and the
// SMBIOS table of the host's machine, read afresh on each call.
//
// A controller answers the firmware query (0xEC 0x82) and the configuration
// query (0xEC 0xB0) with its firmware name and channel counts, and any other
// frame with nothing. A silent controller never delivers a reply: a read
// waits until its deadline and answers timed_out, as a cancelled transfer
// does on Windows. Every frame written to any interface is kept in order.
class SimLighting final : public LightingPlatform {
 public:
  struct SentFrame {
    std::string path;
    HidReport frame{};
    bool operator==(const SentFrame&) const = default;
  };

  explicit SimLighting(SimHost& host);

  std::vector<HidDeviceInfo> enumerate_hid_interfaces() override;
  std::vector<std::uint8_t> smbios_table() override;
  Result<std::unique_ptr<HidControlPort>> open_control_interface(std::string_view path) override;

  std::vector<SentFrame> frames_sent() const;
  // Control interfaces open right now.
  int open_ports() const;

 private:
  class Port;

  SimHost& host_;
  mutable std::mutex log_mutex_;  // guards sent_ and open_
  std::vector<SentFrame> sent_;
  int open_ = 0;
};

}  // namespace tarvex::engine
