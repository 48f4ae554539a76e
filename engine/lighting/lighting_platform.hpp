#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.hpp"

namespace tarvex::engine {

// One openable HID interface with what its attributes, product string and
// top-level collection said; a value that could not be read stays 0 or empty.
struct HidDeviceInfo {
  std::string path;
  std::string product_name;
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::uint16_t usage_page = 0;
  std::uint16_t usage = 0;
  std::uint16_t input_report_length = 0;
  std::uint16_t output_report_length = 0;
  bool operator==(const HidDeviceInfo&) const = default;
};

// Every report of the lighting controller, both ways: report id, code, payload.
inline constexpr std::size_t k_controller_report_bytes = 65;
using HidReport = std::array<std::uint8_t, k_controller_report_bytes>;

using IoDeadline = std::chrono::steady_clock::time_point;

// How one report transfer ended. A transfer still pending at its deadline is
// cancelled before the call returns, so nothing is left waiting on the device.
enum class ReportIo { done, failed, timed_out };

// An open control interface; closed when destroyed.
class HidControlPort {
 public:
  virtual ~HidControlPort() = default;
  virtual ReportIo write_report(const HidReport& frame, IoDeadline deadline) = 0;
  // Fills `reply` from its start with what the device delivered; bytes it did
  // not deliver keep their value.
  virtual ReportIo read_report(HidReport& reply, IoDeadline deadline) = 0;
};

// The platform calls the lighting detector and the probe make: Windows' HID
// and SetupAPI functions and its firmware table, or the simulated machine's.
class LightingPlatform {
 public:
  virtual ~LightingPlatform() = default;
  // The present HID interfaces that could be opened, in enumeration order.
  virtual std::vector<HidDeviceInfo> enumerate_hid_interfaces() = 0;
  // The raw SMBIOS firmware table as the system hands it out; empty when
  // there is none or it cannot be read.
  virtual std::vector<std::uint8_t> smbios_table() = 0;
  // Opens an interface for reading and writing reports; the error is the
  // probe's "CreateFileW failed (code)" text.
  virtual Result<std::unique_ptr<HidControlPort>> open_control_interface(std::string_view path) = 0;
};

// The error text of an interface that cannot be opened.
std::string open_failed_text(std::uint32_t code);

}  // namespace tarvex::engine
