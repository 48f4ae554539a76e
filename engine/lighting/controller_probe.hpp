#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/lighting/lighting_platform.hpp"

namespace tarvex::engine {

// What one probe of the lighting controller read.
struct ProbeOutcome {
  std::string firmware;  // empty when no name was accepted
  std::string error;     // the error of the last step that failed
  std::uint32_t argb = 0;
  std::uint32_t rgb = 0;
  bool attempted = false;  // false only for the outcome of no probe
  bool operator==(const ProbeOutcome&) const = default;
};

// The two frames the probe sends, and the only data the program ever sends to
// a lighting device: both are queries.
HidReport firmware_query_frame();
HidReport config_query_frame();

// How long one probe may take, queries and replies together.
inline constexpr std::chrono::milliseconds k_probe_time_limit{500};

// Both queries over an open control interface, each transfer bounded by the
// deadline. A transfer that misses it gives the time-out outcome.
ProbeOutcome probe_controller(HidControlPort& port, IoDeadline deadline);

// Probes controllers with at most one probe in flight per interface path: a
// caller that finds one running waits for its outcome instead of opening the
// device again. The probe runs on the first caller's thread and, its transfers
// being cancelled at the deadline, never outlives the call.
class ControllerProbe {
 public:
  explicit ControllerProbe(LightingPlatform& platform, std::chrono::milliseconds time_limit = k_probe_time_limit);
  ControllerProbe(const ControllerProbe&) = delete;
  ControllerProbe& operator=(const ControllerProbe&) = delete;

  // Answers within the time limit (and the cancellation of a late transfer).
  ProbeOutcome run_controller_probe(const std::string& path);

 private:
  struct InFlight;

  ProbeOutcome probe_once(const std::string& path, IoDeadline deadline);

  LightingPlatform& platform_;
  std::chrono::milliseconds time_limit_;
  std::mutex flights_mutex_;  // guards flights_
  std::map<std::string, std::shared_ptr<InFlight>, std::less<>> flights_;
};

}  // namespace tarvex::engine
