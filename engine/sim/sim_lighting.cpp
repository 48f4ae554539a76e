/*
 * Plays the lighting hardware of a simulated machine, so code that talks to HID controllers can
 * run without any. Opening a path copies that interface's controller into a Port. A write to the
 * Port is logged in the shared list and works out the reply at once, and the next read hands that
 * reply over. The log and the count of open ports belong to SimLighting and are shared by its
 * ports under log_mutex_.
 */
#include "engine/sim/sim_lighting.hpp"

#include <algorithm>
#include <optional>
#include <thread>

#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {
namespace {

// The controller's reply to one frame; nothing for a frame it does not know.
std::optional<HidReport> reply_to(const SimController& controller, const HidReport& frame) {
  if (frame[0] != 0xEC) return std::nullopt;
  HidReport reply{};
  reply[0] = 0xEC;
  if (frame[1] == 0x82) {
    reply[1] = 0x02;
    // At most 15 bytes of the name go into reply[2] to reply[16]; after a shorter name the zeros
    // set above remain.
    const std::size_t n = std::min<std::size_t>(controller.firmware.size(), 15);
    std::copy_n(controller.firmware.begin(), n, reply.begin() + 2);
    return reply;
  }
  if (frame[1] == 0xB0) {
    reply[1] = 0x30;
    reply[6] = controller.argb;
    reply[7] = controller.rgb;
    return reply;
  }
  return std::nullopt;
}

}  // namespace

// Holds a reference to its SimLighting, which must outlive it. The controller is a copy, so a
// later change to the machine does not reach a port already open.
class SimLighting::Port final : public HidControlPort {
 public:
  Port(SimLighting& owner, std::string path, SimController controller)
      : owner_(owner), path_(std::move(path)), controller_(std::move(controller)) {
    const std::lock_guard lock(owner_.log_mutex_);
    ++owner_.open_;
  }
  ~Port() override {
    const std::lock_guard lock(owner_.log_mutex_);
    --owner_.open_;
  }

  ReportIo write_report(const HidReport& frame, IoDeadline) override {
    {
      const std::lock_guard lock(owner_.log_mutex_);
      owner_.sent_.push_back({path_, frame});
    }
    // Each write replaces the reply still waiting, so an unread one is lost, and a frame without
    // an answer leaves nothing to read.
    pending_ = controller_.silent ? std::nullopt : reply_to(controller_, frame);
    return ReportIo::done;
  }

  ReportIo read_report(HidReport& reply, IoDeadline deadline) override {
    if (!pending_) {
      std::this_thread::sleep_until(deadline);
      return ReportIo::timed_out;
    }
    reply = *pending_;
    // One write gives one reply: a second read without a new write waits for its deadline.
    pending_.reset();
    return ReportIo::done;
  }

 private:
  SimLighting& owner_;
  std::string path_;
  SimController controller_;
  std::optional<HidReport> pending_;
};

SimLighting::SimLighting(SimHost& host) : host_(host) {}

std::vector<HidDeviceInfo> SimLighting::enumerate_hid_interfaces() {
  std::vector<HidDeviceInfo> out;
  for (const SimHidInterface& i : host_.machine().hid) {
    // Interfaces that do not open are left out here, yet opening one by its path still gives
    // access denied rather than file not found.
    if (!i.opens || i.path.empty()) continue;
    out.push_back(HidDeviceInfo{i.path, i.product, i.vendor_id, i.product_id, i.usage_page, i.usage,
                                i.input_report_length, i.output_report_length});
  }
  return out;
}

std::vector<std::uint8_t> SimLighting::smbios_table() {
  const std::optional<std::string> table = host_.machine().smbios;
  if (!table) return {};
  return std::vector<std::uint8_t>(table->begin(), table->end());
}

Result<std::unique_ptr<HidControlPort>> SimLighting::open_control_interface(std::string_view path) {
  // The search runs on a copy, which keeps `found` valid until the port is made.
  const SimMachine machine = host_.machine();
  const auto found = std::find_if(machine.hid.begin(), machine.hid.end(),
                                  [&](const SimHidInterface& i) { return i.path == path; });
  if (found == machine.hid.end()) return Error{open_failed_text(k_error_file_not_found)};
  if (!found->opens) return Error{open_failed_text(k_error_access_denied)};
  // An interface without a controller takes reports and never answers them.
  const SimController controller = found->controller.value_or(SimController{true, {}, 0, 0});
  return std::unique_ptr<HidControlPort>(std::make_unique<Port>(*this, std::string(path), controller));
}

std::vector<SimLighting::SentFrame> SimLighting::frames_sent() const {
  const std::lock_guard lock(log_mutex_);
  return sent_;
}

int SimLighting::open_ports() const {
  const std::lock_guard lock(log_mutex_);
  return open_;
}

}  // namespace tarvex::engine
