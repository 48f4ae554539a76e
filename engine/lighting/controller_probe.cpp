/*
 * Asks a lighting controller for its firmware name and its channel counts over a HID control
 * interface and folds both replies into one ProbeOutcome. A call first fixes its deadline, then
 * looks up the path in the shared map of flights: the caller that adds the entry opens the port
 * and runs the queries, and callers that find one wait on that flight. The first caller then takes
 * the entry out of the map, stores the outcome in the flight and wakes the waiters. The two
 * mutexes are taken one after the other, never nested.
 */
#include "engine/lighting/controller_probe.hpp"

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <string_view>

#include "engine/common/utf8.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {
namespace {

constexpr std::uint8_t k_report_id = 0xEC;
constexpr std::uint8_t k_firmware_query = 0x82;
constexpr std::uint8_t k_firmware_reply = 0x02;
constexpr std::uint8_t k_config_query = 0xB0;
constexpr std::uint8_t k_config_reply = 0x30;
constexpr std::size_t k_firmware_first = 2;
constexpr std::size_t k_firmware_bytes = 15;
constexpr std::size_t k_argb_at = 6;
constexpr std::size_t k_rgb_at = 7;

constexpr const char* k_timed_out = "the controller did not answer in time";
constexpr const char* k_refused_frame = "the controller refused the query frame";
constexpr const char* k_no_answer = "the controller did not answer";
constexpr const char* k_bad_firmware = "the firmware reply was not one";
constexpr const char* k_bad_config = "the config reply was not one";

HidReport query_frame(std::uint8_t code) {
  HidReport frame{};
  frame[0] = k_report_id;
  frame[1] = code;
  return frame;
}

// Holds no partial result: a firmware name read before the silence is dropped too. A waiting
// caller whose own deadline passes returns the same value.
ProbeOutcome timed_out_outcome() { return ProbeOutcome{{}, k_timed_out, 0, 0, true}; }

// One query and its reply. `failed` carries the step's error text.
ReportIo hid_query(HidControlPort& port, const HidReport& frame, IoDeadline deadline, HidReport& reply,
                   std::string& failed) {
  const ReportIo written = port.write_report(frame, deadline);
  if (written != ReportIo::done) {
    failed = k_refused_frame;
    return written;
  }
  // The caller passes the same buffer to both queries, so it is cleared here to keep bytes of the
  // firmware reply from being read as part of the config reply.
  reply.fill(0);
  const ReportIo read = port.read_report(reply, deadline);
  if (read != ReportIo::done) failed = k_no_answer;
  return read;
}

// The name in bytes 2 to 16 up to the first 0, when it is printable ASCII.
std::optional<std::string> firmware_name(const HidReport& reply) {
  const auto first = reply.begin() + k_firmware_first;
  // A name that fills all 15 bytes has no 0, and find then returns the end of the field, so the
  // length never passes 15.
  const auto last = std::find(first, first + k_firmware_bytes, std::uint8_t{0});
  const std::string decoded = sanitize_utf8(std::string_view(reinterpret_cast<const char*>(&*first),
                                                             static_cast<std::size_t>(last - first)));
  // Trimmed before the range check, so a tab at the end is dropped while one inside the name
  // (0x09, below 0x20) refuses the whole name.
  const std::string_view name = trim_white_space(decoded);
  if (name.empty()) return std::nullopt;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) return std::nullopt;
  }
  return std::string(name);
}

}  // namespace

HidReport firmware_query_frame() { return query_frame(k_firmware_query); }
HidReport config_query_frame() { return query_frame(k_config_query); }

ProbeOutcome probe_controller(HidControlPort& port, IoDeadline deadline) {
  ProbeOutcome outcome;
  outcome.attempted = true;
  HidReport reply{};
  std::string failed;

  const ReportIo firmware = hid_query(port, firmware_query_frame(), deadline, reply, failed);
  if (firmware == ReportIo::timed_out) return timed_out_outcome();
  if (firmware == ReportIo::failed) {
    outcome.error = failed;
  } else if (reply[0] == k_report_id && reply[1] == k_firmware_reply) {
    if (auto name = firmware_name(reply)) {
      outcome.firmware = std::move(*name);
    } else {
      outcome.error = k_bad_firmware;
    }
  } else {
    outcome.error = k_bad_firmware;
  }

  // Asked also after a failed firmware step: the counts stand on their own.
  const ReportIo config = hid_query(port, config_query_frame(), deadline, reply, failed);
  if (config == ReportIo::timed_out) return timed_out_outcome();
  if (config == ReportIo::failed) {
    outcome.error = failed;
  } else if (reply[0] == k_report_id && reply[1] == k_config_reply) {
    outcome.argb = reply[k_argb_at];
    outcome.rgb = reply[k_rgb_at];
  } else {
    outcome.error = k_bad_config;
  }
  return outcome;
}

std::string open_failed_text(std::uint32_t code) { return "CreateFileW failed (" + std::to_string(code) + ")"; }

struct ControllerProbe::InFlight {
  std::mutex mutex;  // guards outcome
  std::condition_variable settled;
  std::optional<ProbeOutcome> outcome;
};

ControllerProbe::ControllerProbe(LightingPlatform& platform, std::chrono::milliseconds time_limit)
    : platform_(platform), time_limit_(time_limit) {}

ProbeOutcome ControllerProbe::probe_once(const std::string& path, IoDeadline deadline) {
  // The port is owned here and destroyed on return, before the flight leaves the map, so the next
  // probe of this path does not overlap it.
  Result<std::unique_ptr<HidControlPort>> port = platform_.open_control_interface(path);
  if (!port) return ProbeOutcome{{}, port.error(), 0, 0, true};
  return probe_controller(**port, deadline);
}

ProbeOutcome ControllerProbe::run_controller_probe(const std::string& path) {
  const IoDeadline deadline = std::chrono::steady_clock::now() + time_limit_;
  std::shared_ptr<InFlight> flight;
  bool leader = false;
  {
    const std::lock_guard lock(flights_mutex_);
    auto found = flights_.find(path);
    if (found == flights_.end()) {
      found = flights_.emplace(path, std::make_shared<InFlight>()).first;
      leader = true;
    }
    flight = found->second;
  }

  if (!leader) {
    std::unique_lock lock(flight->mutex);
    // Waits against this caller's own deadline. The predicate covers an outcome stored before the
    // wait began as well as a spurious wake-up.
    if (!flight->settled.wait_until(lock, deadline, [&] { return flight->outcome.has_value(); })) {
      return timed_out_outcome();
    }
    return *flight->outcome;
  }

  ProbeOutcome outcome;
  // An exception that got out here would leave the flight in the map, and later callers for this
  // path would wait on it until they timed out.
  try {
    outcome = probe_once(path, deadline);
  } catch (...) {
    outcome = timed_out_outcome();
  }
  {
    const std::lock_guard lock(flights_mutex_);
    // Waiters keep the flight alive through their own shared pointers. A caller arriving from here
    // on starts a new probe, so an outcome is shared but not cached.
    flights_.erase(path);
  }
  {
    const std::lock_guard lock(flight->mutex);
    flight->outcome = outcome;
  }
  flight->settled.notify_all();
  return outcome;
}

}  // namespace tarvex::engine
