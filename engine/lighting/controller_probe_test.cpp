/*
 * Tests the probe at two levels. probe_controller runs over a port that plays a list of scripted
 * steps, which covers how reply bytes become a name, counts and an error. ControllerProbe runs
 * over the simulated machine or over small platforms written inside a test, which cover the
 * deadline, the closing of the port and the sharing of one probe between threads. The expected
 * frames, offsets and error texts are written out again here, so a change to the protocol
 * constants in the probe shows up as a failure.
 */
#include "engine/lighting/controller_probe.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/sim/sim_host.hpp"
#include "engine/sim/sim_lighting.hpp"

namespace tarvex::engine {
namespace {

using namespace std::chrono_literals;

constexpr const char* k_in_time = "the controller did not answer in time";

// One scripted transfer: how it ends and, for a read, what it delivers.
struct Step {
  ReportIo io = ReportIo::done;
  HidReport reply{};
};

HidReport reply_of(std::initializer_list<std::uint8_t> head) {
  HidReport r{};
  std::copy(head.begin(), head.end(), r.begin());
  return r;
}

HidReport firmware_reply(const std::string& name) {
  HidReport r = reply_of({0xEC, 0x02});
  std::copy(name.begin(), name.end(), r.begin() + 2);
  return r;
}

// A test can pass another code with counts that are not 0, to show that the counts of a refused
// reply are dropped.
HidReport config_reply(std::uint8_t argb, std::uint8_t rgb, std::uint8_t code = 0x30) {
  HidReport r = reply_of({0xEC, code});
  r[6] = argb;
  r[7] = rgb;
  return r;
}

// A port that plays four steps: firmware write, firmware read, config write,
// config read; it keeps the frames it was sent.
class ScriptedPort final : public HidControlPort {
 public:
  explicit ScriptedPort(std::vector<Step> steps) : steps_(std::move(steps)) {}
  ReportIo write_report(const HidReport& frame, IoDeadline) override {
    sent.push_back(frame);
    return next().io;
  }
  ReportIo read_report(HidReport& reply, IoDeadline) override {
    const Step step = next();
    if (step.io == ReportIo::done) reply = step.reply;
    return step.io;
  }
  std::vector<HidReport> sent;

 private:
  // Past the end of the script a transfer fails, so a probe that makes more transfers than planned
  // gets an error outcome instead of an out-of-range read.
  Step next() { return at_ < steps_.size() ? steps_[at_++] : Step{ReportIo::failed, {}}; }
  std::vector<Step> steps_;
  std::size_t at_ = 0;
};

const Step ok{};
const Step refused{ReportIo::failed, {}};
const Step silent{ReportIo::timed_out, {}};
Step reads(HidReport r) { return Step{ReportIo::done, r}; }

struct ProbeCase {
  const char* name;
  std::vector<Step> steps;
  ProbeOutcome expected;
};

TEST(ControllerProbe, RepliesBecomeFirmwareChannelsAndErrors) {
  // A refused write skips its read, so the script for a refused firmware frame goes straight on to
  // the config write. In the case of 15 characters the 17 letters A to Q fill bytes 2 to 18; the
  // name field ends at byte 16, which cuts the name after O. A time-out in the config step also
  // discards the name AULA3 read before it.
  const ProbeCase cases[] = {
      {"both replies", {ok, reads(firmware_reply("AULA3-AR32-0207")), ok, reads(config_reply(2, 0))},
       {"AULA3-AR32-0207", "", 2, 0, true}},
      {"15 characters, none 0", {ok, reads(firmware_reply("ABCDEFGHIJKLMNOPQ")), ok, reads(config_reply(1, 1))},
       {"ABCDEFGHIJKLMNO", "", 1, 1, true}},
      {"white space at the ends trimmed", {ok, reads(firmware_reply("  AULA3 \t")), ok, reads(config_reply(0, 0))},
       {"AULA3", "", 0, 0, true}},
      {"a control byte inside", {ok, reads(firmware_reply("AU\x01LA")), ok, reads(config_reply(4, 2))},
       {"", "the firmware reply was not one", 4, 2, true}},
      {"byte 0x7F", {ok, reads(firmware_reply("AU\x7FLA")), ok, reads(config_reply(0, 0))},
       {"", "the firmware reply was not one", 0, 0, true}},
      {"a byte above 0x7F", {ok, reads(firmware_reply("AU\xc3\xa9LA")), ok, reads(config_reply(0, 0))},
       {"", "the firmware reply was not one", 0, 0, true}},
      {"spaces only", {ok, reads(firmware_reply("     ")), ok, reads(config_reply(0, 0))},
       {"", "the firmware reply was not one", 0, 0, true}},
      {"another reply code", {ok, reads(reply_of({0xEC, 0x03, 'A'})), ok, reads(config_reply(1, 0))},
       {"", "the firmware reply was not one", 1, 0, true}},
      {"config reply 0xEC 0x31", {ok, reads(firmware_reply("AULA3")), ok, reads(config_reply(5, 5, 0x31))},
       {"AULA3", "the config reply was not one", 0, 0, true}},
      {"firmware frame refused, config read", {refused, ok, reads(config_reply(3, 1))},
       {"", "the controller refused the query frame", 3, 1, true}},
      {"firmware not answered", {ok, refused, ok, reads(config_reply(0, 2))},
       {"", "the controller did not answer", 0, 2, true}},
      {"both fail: the config step's text", {ok, refused, refused},
       {"", "the controller refused the query frame", 0, 0, true}},
      {"firmware read, then silence", {ok, reads(firmware_reply("AULA3")), ok, silent}, {"", k_in_time, 0, 0, true}},
      {"silent from the start", {ok, silent}, {"", k_in_time, 0, 0, true}},
  };
  for (const ProbeCase& c : cases) {
    ScriptedPort port(c.steps);
    // The scripted port ignores the deadline, so the outcome depends on the steps alone.
    EXPECT_EQ(probe_controller(port, std::chrono::steady_clock::now() + 1s), c.expected) << c.name;
  }
}

TEST(ControllerProbe, SendsOnlyTheTwoQueryFrames) {
  ScriptedPort port({ok, reads(firmware_reply("AULA3")), ok, reads(config_reply(1, 0))});
  (void)probe_controller(port, std::chrono::steady_clock::now() + 1s);
  HidReport firmware{};
  firmware[0] = 0xEC;
  firmware[1] = 0x82;
  HidReport config{};
  config[0] = 0xEC;
  config[1] = 0xB0;
  // Compares whole frames, so the bytes after the first two must be 0, and the order and number of
  // frames must match as well.
  EXPECT_EQ(port.sent, (std::vector<HidReport>{firmware, config}));
  EXPECT_EQ(firmware_query_frame(), firmware);
  EXPECT_EQ(config_query_frame(), config);
}

// The simulated machine with one silent control interface.
constexpr const char* k_silent_path = "\\\\?\\hid#vid_0b05&pid_19af&mi_02#7&11c7d2e&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

SimHost machine_with(std::optional<SimController> controller, bool opens = true) {
  SimMachine m;
  SimHidInterface i;
  i.path = k_silent_path;
  i.vendor_id = 0x0B05;
  i.product_id = 0x19AF;
  i.usage_page = 0xFF72;
  i.usage = 0x00A1;
  i.input_report_length = 65;
  i.output_report_length = 65;
  i.opens = opens;
  i.controller = controller;
  m.hid.push_back(i);
  return SimHost(m);
}

// Linux lists one entry per thread of the process in this directory. Elsewhere the result is
// empty, and two empty results compare equal, so the thread check then passes without counting.
std::optional<std::size_t> thread_count() {
#ifdef __linux__
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
#else
  return std::nullopt;
#endif
}

TEST(ControllerProbe, SilentDeviceLeavesNoThreadBehind) {
  SimHost host = machine_with(SimController{true, {}, 0, 0});
  SimLighting lighting(host);
  ControllerProbe probe(lighting, 20ms);
  const auto before = thread_count();
  // Asking again through the same probe also shows that a finished flight leaves the map: a stale
  // one would make the next ask wait without sending a frame, and the count of 20 below would fall
  // short.
  for (int ask = 0; ask < 20; ++ask) {
    EXPECT_EQ(probe.run_controller_probe(k_silent_path), (ProbeOutcome{"", k_in_time, 0, 0, true})) << ask;
    EXPECT_EQ(thread_count(), before) << ask;
    EXPECT_EQ(lighting.open_ports(), 0) << "the interface is closed again";
  }
  // Each ask got as far as the firmware query and no further.
  EXPECT_EQ(lighting.frames_sent().size(), 20u);
}

TEST(ControllerProbe, DeadlineIsTheTimeLimitFromTheAsk) {
  struct DeadlinePort final : HidControlPort {
    // The port is destroyed before run_controller_probe returns, so the deadlines are kept in the
    // platform, which outlives it.
    std::vector<IoDeadline>& seen;
    explicit DeadlinePort(std::vector<IoDeadline>& s) : seen(s) {}
    ReportIo write_report(const HidReport&, IoDeadline d) override {
      seen.push_back(d);
      return ReportIo::done;
    }
    ReportIo read_report(HidReport&, IoDeadline d) override {
      seen.push_back(d);
      // Ends the probe at the firmware step: one write and one read, hence the two deadlines
      // expected below.
      return ReportIo::timed_out;
    }
  };
  struct Platform final : LightingPlatform {
    std::vector<IoDeadline> seen;
    std::vector<HidDeviceInfo> enumerate_hid_interfaces() override { return {}; }
    std::vector<std::uint8_t> smbios_table() override { return {}; }
    Result<std::unique_ptr<HidControlPort>> open_control_interface(std::string_view) override {
      return std::unique_ptr<HidControlPort>(std::make_unique<DeadlinePort>(seen));
    }
  } platform;
  ControllerProbe probe(platform);
  const auto asked = std::chrono::steady_clock::now();
  (void)probe.run_controller_probe("x");
  const auto answered = std::chrono::steady_clock::now();
  ASSERT_EQ(platform.seen.size(), 2u);
  for (const IoDeadline d : platform.seen) {
    // The deadline is the clock at the start of the call plus the limit, and that reading falls
    // between asked and answered.
    EXPECT_GE(d, asked + k_probe_time_limit);
    EXPECT_LE(d, answered + k_probe_time_limit);
  }
}

TEST(ControllerProbe, OneProbeInFlightPerDevice) {
  // A device that never answers; it says when the first read has begun.
  struct Platform final : LightingPlatform {
    std::atomic<int> opens{0};
    std::promise<void> reading;
    std::once_flag once;
    struct Port final : HidControlPort {
      Platform& owner;
      explicit Port(Platform& o) : owner(o) {}
      ReportIo write_report(const HidReport&, IoDeadline) override { return ReportIo::done; }
      ReportIo read_report(HidReport&, IoDeadline deadline) override {
        // A promise throws when it is set twice, so a second read must not reach set_value.
        std::call_once(owner.once, [&] { owner.reading.set_value(); });
        // Keeps the first probe in flight for its whole limit, so the later askers can find it.
        std::this_thread::sleep_until(deadline);
        return ReportIo::timed_out;
      }
    };
    std::vector<HidDeviceInfo> enumerate_hid_interfaces() override { return {}; }
    std::vector<std::uint8_t> smbios_table() override { return {}; }
    Result<std::unique_ptr<HidControlPort>> open_control_interface(std::string_view) override {
      ++opens;
      return std::unique_ptr<HidControlPort>(std::make_unique<Port>(*this));
    }
  } platform;
  ControllerProbe probe(platform, 2s);
  // Sized before the threads start: each writes its own element, and the vector never moves them.
  std::vector<ProbeOutcome> outcomes(4);
  std::vector<std::thread> askers;
  askers.emplace_back([&] { outcomes[0] = probe.run_controller_probe(k_silent_path); });
  // The first asker enters its flight in the map before it opens the port, so once its read has
  // begun the others find that flight as long as they ask within the 2 s limit.
  platform.reading.get_future().wait();
  for (std::size_t i = 1; i < outcomes.size(); ++i) {
    askers.emplace_back([&, i] { outcomes[i] = probe.run_controller_probe(k_silent_path); });
  }
  for (auto& t : askers) t.join();
  EXPECT_EQ(platform.opens, 1) << "the later askers share the probe in flight";
  // A later asker may get the shared outcome or reach its own deadline; both give the same value,
  // so it is the open count that proves the sharing.
  for (const auto& outcome : outcomes) EXPECT_EQ(outcome, (ProbeOutcome{"", k_in_time, 0, 0, true}));
}

TEST(ControllerProbe, OpenFailureAndAnsweringController) {
  {
    SimHost host = machine_with(SimController{false, "AULA3-AR32-0207", 3, 1}, false);
    SimLighting lighting(host);
    ControllerProbe probe(lighting);
    // The platform's error text comes through unchanged and the probe still counts as attempted.
    // The code is 5 for an interface that refuses to open and 2 for a path the machine does not
    // have.
    EXPECT_EQ(probe.run_controller_probe(k_silent_path), (ProbeOutcome{"", "CreateFileW failed (5)", 0, 0, true}));
    EXPECT_EQ(probe.run_controller_probe("\\\\?\\hid#gone"), (ProbeOutcome{"", "CreateFileW failed (2)", 0, 0, true}));
  }
  SimHost host = machine_with(SimController{false, "AULA3-AR32-0207", 3, 1});
  SimLighting lighting(host);
  ControllerProbe probe(lighting);
  EXPECT_EQ(probe.run_controller_probe(k_silent_path), (ProbeOutcome{"AULA3-AR32-0207", "", 3, 1, true}));
  const auto sent = lighting.frames_sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].frame, firmware_query_frame());
  EXPECT_EQ(sent[1].frame, config_query_frame());
}

}  // namespace
}  // namespace tarvex::engine
