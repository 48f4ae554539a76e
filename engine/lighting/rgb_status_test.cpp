/*
 * Checks the device list at two levels. The first tests pass hand-made interfaces, probe outcomes
 * and modules to rgb_status_from and its helpers, which pins classification, naming, reasons,
 * order and the exact JSON. The later ones run detect_rgb_devices on a simulated desktop or laptop
 * through Detection, and look at the frames the simulated platform recorded to see whether the
 * controller was queried, and on which interface.
 */
#include "engine/lighting/rgb_status.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/sim/sim_host.hpp"
#include "engine/sim/sim_lighting.hpp"

namespace tarvex::engine {
namespace {

using namespace std::chrono_literals;

// Starts with the "#" separator, so an id followed by this text forms the tail of a full path, and
// hid_device_id has to remove both parts.
const std::string k_guid = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const std::string k_aura_id = "hid#vid_0b05&pid_19af&mi_02#7&2a0b6e3&0&0000";

// Meets every condition of is_aura_control: ids, usage page, usage and both report lengths of 65.
// Tests that need a near miss change one field of it.
HidDeviceInfo aura_control(std::string product = "AURA LED Controller") {
  return {"\\\\?\\" + k_aura_id + k_guid, std::move(product), 0x0B05, 0x19AF, 0xFF72, 0x00A1, 65, 65};
}

std::vector<std::string> ids(const RgbStatus& status) {
  std::vector<std::string> out;
  for (const RgbDevice& d : status.devices) out.push_back(d.id);
  return out;
}

// A default outcome counts as not attempted, so Aura rows built from it carry the reason
// not_asked.
const ProbeOutcome k_no_probe{};

TEST(RgbStatus, HidDeviceId) {
  // The second case repeats the prefix and ends in two "#", which shows that both are stripped in
  // a loop; its mixed case must survive. A path that is only a GUID leaves an empty id.
  const std::pair<std::string, std::string> cases[] = {
      {"\\\\?\\" + k_aura_id + k_guid, k_aura_id},
      {"\\\\?\\\\\\?\\HID#Vid_0B05##", "HID#Vid_0B05"},
      {"hid#no-guid", "hid#no-guid"},
      {"{only-guid}", ""},
      {"", ""},
  };
  for (const auto& [path, id] : cases) EXPECT_EQ(hid_device_id(path), id) << path;
}

TEST(RgbStatus, NothingFound) {
  EXPECT_TRUE(rgb_status_from({}, k_no_probe, {}, false).devices.empty());
  // The only change from the call above is the known memory size, which alone brings in the
  // generic memory row.
  const RgbStatus ram_only = rgb_status_from({}, k_no_probe, {}, true);
  EXPECT_EQ(json::write_compact(rgb_status_json(ram_only)),
            R"({"devices":[{"id":"ram","name":"","kind":"ram","state":"refused","transport":"smbios","source":"smbios",)"
            R"("vendor_id":"","product_id":"","channels":[],"firmware":"","frame_bytes":0,"reason":"no_user_smbus",)"
            R"("probed":false,"probe_error":""}],"writes_proven":false})");
}

TEST(RgbStatus, AuraNotAsked) {
  // The spaces around the product string must be gone from the JSON name. frame_bytes is 65 even
  // though no probe ran, as it comes from a constant and not from an answer.
  const RgbStatus status = rgb_status_from({aura_control(" AURA LED Controller ")}, k_no_probe, {}, false);
  EXPECT_EQ(json::write_compact(rgb_status_json(status)),
            R"({"devices":[{"id":"aura:)" + k_aura_id +
                R"(","name":"AURA LED Controller","kind":"aura","state":"detect_only","transport":"hid_vendor",)"
                R"("source":"hid","vendor_id":"0B05","product_id":"19AF","channels":[],"firmware":"","frame_bytes":65,)"
                R"("reason":"not_asked","probed":false,"probe_error":""}],"writes_proven":false})");
}

TEST(RgbStatus, ProbeOutcomeDecidesProbedAndReason) {
  struct Case {
    ProbeOutcome outcome;
    bool probed;
    RgbReason reason;
    std::vector<RgbChannel> channels;
  };
  // The third and fifth cases carry an error text yet count as probed, because a channel or a
  // firmware string did arrive. The last two learned nothing: with an error the reason is
  // query_failed, without one it is write_proof_missing, and probed is false in both.
  const Case cases[] = {
      {{}, false, RgbReason::not_asked, {}},
      {{"AULA3", "", 2, 0, true}, true, RgbReason::write_proof_missing, {{"argb", 2}}},
      {{"", "the firmware reply was not one", 0, 3, true}, true, RgbReason::write_proof_missing, {{"rgb", 3}}},
      {{"", "", 4, 1, true}, true, RgbReason::write_proof_missing, {{"argb", 4}, {"rgb", 1}}},
      {{"AULA3", "the config reply was not one", 0, 0, true}, true, RgbReason::write_proof_missing, {}},
      {{"", "the controller did not answer in time", 0, 0, true}, false, RgbReason::query_failed, {}},
      {{"", "", 0, 0, true}, false, RgbReason::write_proof_missing, {}},
  };
  for (const Case& c : cases) {
    // The Aura row is the only one here, since there are no modules and the memory size is passed
    // as unknown.
    const RgbDevice aura = rgb_status_from({aura_control()}, c.outcome, {}, false).devices.at(0);
    EXPECT_EQ(aura.probed, c.probed) << c.outcome.error;
    EXPECT_EQ(aura.reason, c.reason) << c.outcome.error;
    EXPECT_EQ(aura.channels, c.channels) << c.outcome.error;
    EXPECT_EQ(aura.firmware, c.outcome.firmware);
    EXPECT_EQ(aura.probe_error, c.outcome.error);
    EXPECT_EQ(aura.state, RgbState::detect_only);
  }
}

TEST(RgbStatus, ClassificationSlots) {
  // Has the Aura ids but sits on page 0x0059 with 9-byte reports, so it takes the Aura and the
  // lamp array slots without qualifying as the control interface.
  HidDeviceInfo first_aura{"\\\\?\\hid#vid_0b05&pid_19af&mi_00#1" + k_guid, "First", 0x0B05, 0x19AF, 0x0059, 0, 9, 9};
  HidDeviceInfo vendor_blank{"\\\\?\\hid#vid_3554&pid_f5f6#2" + k_guid, "   ", 0x3554, 0xF5F6, 1, 2, 8, 8};
  HidDeviceInfo vendor_named{"\\\\?\\hid#vid_3554&pid_f5f6#3" + k_guid, "Receiver", 0x3554, 0xF5F6, 1, 2, 8, 8};
  // The order matters: first_aura must precede aura_control() to win the Aura slot, and
  // vendor_blank must precede vendor_named so that the later "Receiver" is ignored.
  const std::vector<HidDeviceInfo> interfaces = {first_aura, vendor_blank, aura_control(), vendor_named};
  const RgbStatus status = rgb_status_from(interfaces, k_no_probe, {}, true);
  // One interface is both the Aura device and on the LampArray page.
  EXPECT_EQ(ids(status), (std::vector<std::string>{"aura:hid#vid_0b05&pid_19af&mi_00#1",
                                                    "lamparray:hid#vid_0b05&pid_19af&mi_00#1", "vendor:3554:F5F6", "ram"}));
  EXPECT_EQ(status.devices[0].name, "First");
  EXPECT_EQ(status.devices[1].name, "");
  EXPECT_EQ(status.devices[1].reason, RgbReason::phase_later);
  EXPECT_EQ(status.devices[1].state, RgbState::planned);
  EXPECT_EQ(status.devices[2].name, "hid#vid_3554&pid_f5f6#2") << "a blank product string names it by its id";
  EXPECT_EQ(status.devices[2].reason, RgbReason::undocumented_protocol);
  EXPECT_EQ(status.devices[2].vendor_id, "3554");
  // The control path comes from the later interface that matches.
  EXPECT_EQ(aura_control_path(interfaces), aura_control().path);
  HidDeviceInfo short_reports = aura_control();
  // One byte short of the required 65, with everything else still matching.
  short_reports.output_report_length = 64;
  EXPECT_EQ(aura_control_path({short_reports}), std::nullopt);
  // Unlike the vendor row, an Aura row with a blank product string keeps an empty name and does
  // not fall back to its id.
  EXPECT_EQ(rgb_status_from({aura_control("  ")}, k_no_probe, {}, false).devices.at(0).name, "");
}

TEST(RgbStatus, MemoryRowsAndOrder) {
  std::vector<MemoryModule> modules;
  // Twelve modules give two-digit indexes, which tell byte order from numeric order: "ram:10" and
  // "ram:11" come between "ram:1" and "ram:2".
  for (int i = 0; i < 12; ++i) modules.push_back({"Kestrel", "KS5-" + std::to_string(i), "DIMM"});
  // A blank part number makes the name fall back to the manufacturer, trimmed to "Orrin". The next
  // module has only a locator, which does not become a name.
  modules[3] = {" Orrin ", "   ", "DIMM"};
  modules[4] = {"", "", "DIMM_A1"};
  const RgbStatus status = rgb_status_from({}, k_no_probe, modules, true);
  EXPECT_EQ(ids(status), (std::vector<std::string>{"ram:0", "ram:1", "ram:10", "ram:11", "ram:2", "ram:3", "ram:4",
                                                    "ram:5", "ram:6", "ram:7", "ram:8", "ram:9"}));
  // Looks rows up by id because sorting moved them: the row at position 2 is "ram:10", not
  // "ram:2".
  const auto named = [&](const std::string& id) {
    return std::find_if(status.devices.begin(), status.devices.end(), [&](const RgbDevice& d) { return d.id == id; })->name;
  };
  EXPECT_EQ(named("ram:10"), "KS5-10");
  EXPECT_EQ(named("ram:3"), "Orrin");
  EXPECT_EQ(named("ram:4"), "");
}

TEST(RgbStatus, SortByKindThenIdBytes) {
  std::vector<RgbDevice> devices(5);
  devices[0].kind = RgbKind::ram;
  devices[0].id = "ram:1";
  devices[1].kind = RgbKind::vendor;
  devices[1].id = "vendor:b";
  devices[2].kind = RgbKind::aura;
  // These two bytes are above 0x7F. Compared as signed chars they would be negative and sort
  // before "z" (0x7A); the expected order puts them after it.
  devices[2].id = "aura:\xc3\xa9";
  devices[3].kind = RgbKind::aura;
  devices[3].id = "aura:z";
  devices[4].kind = RgbKind::aura;
  // A bare prefix of the other Aura ids, which has to come first.
  devices[4].id = "aura:";
  sort_rgb_devices(devices);
  std::vector<std::string> order;
  for (const auto& d : devices) order.push_back(d.id);
  EXPECT_EQ(order, (std::vector<std::string>{"aura:", "aura:z", "aura:\xc3\xa9", "vendor:b", "ram:1"}));
}

// The simulated desktop and laptop, end to end through the platform seam.
struct Detection {
  // The time limit is a parameter so that a test with a silent controller can shorten the wait.
  explicit Detection(SimHost h, std::chrono::milliseconds limit = k_probe_time_limit)
      : host(std::move(h)), lighting(host), probe(lighting, limit) {}
  // The memory size is always passed as known, so each detection lists at least one memory row.
  RgbStatus detect(bool ask) { return detect_rgb_devices({lighting, probe, true}, ask); }
  // Members are initialised in declaration order, and lighting is built from host and probe from
  // lighting, so these three must stay in this order.
  SimHost host;
  SimLighting lighting;
  ControllerProbe probe;
};

TEST(RgbStatus, DesktopListsWithoutSendingAnything) {
  Detection d(SimHost::desktop());
  const RgbStatus status = d.detect(false);
  // Here the lamp array is a device of its own, with other ids than the Aura controller, so the
  // two rows come from different interfaces.
  EXPECT_EQ(ids(status), (std::vector<std::string>{"aura:hid#vid_0b05&pid_19af&mi_00#7&2a0b6e3&0&0000",
                                                    "lamparray:hid#vid_1b1c&pid_1b7d&mi_03&col01#8&3c1d0b9&0&0000",
                                                    "vendor:3554:F5F6", "ram:0", "ram:1"}));
  EXPECT_EQ(status.devices[0].reason, RgbReason::not_asked);
  EXPECT_EQ(status.devices[2].name, "2.4G Wireless Receiver");
  EXPECT_EQ(status.devices[3].name, "KS5-6000C30-16G");
  // Listing without asking must not write a single report to a device.
  EXPECT_TRUE(d.lighting.frames_sent().empty());
}

TEST(RgbStatus, DesktopAskSendsTheTwoQueriesToTheControlInterface) {
  Detection d(SimHost::desktop());
  const RgbDevice aura = d.detect(true).devices.at(0);
  EXPECT_TRUE(aura.probed);
  EXPECT_EQ(aura.reason, RgbReason::write_proof_missing);
  EXPECT_EQ(aura.firmware, "AULA3-AR32-0207");
  EXPECT_EQ(aura.channels, (std::vector<RgbChannel>{{"argb", 3}, {"rgb", 1}}));
  EXPECT_EQ(aura.probe_error, "");
  const auto sent = d.lighting.frames_sent();
  ASSERT_EQ(sent.size(), 2u);
  // Both queries go to the mi_02 interface, although the desktop's Aura row is named after mi_00,
  // the first interface with the Aura ids.
  for (const auto& s : sent) EXPECT_EQ(hid_device_id(s.path), "hid#vid_0b05&pid_19af&mi_02#7&2a0b6e3&0&0000");
  // The firmware query has to go out before the config query.
  EXPECT_EQ(sent[0].frame, firmware_query_frame());
  EXPECT_EQ(sent[1].frame, config_query_frame());
}

TEST(RgbStatus, AskWithoutTheControlInterfaceSendsNothing) {
  SimHost host = SimHost::desktop();
  host.arrange([](SimMachine& m) {
    for (SimHidInterface& i : m.hid) {
      // The interface keeps its Aura ids but no longer counts as the control interface, so the row
      // stays while the probe has no target. The reason is then not_asked even though the caller
      // did ask.
      if (i.usage_page == 0xFF72) i.input_report_length = 64;
    }
  });
  Detection d(std::move(host));
  EXPECT_EQ(d.detect(true).devices.at(0).reason, RgbReason::not_asked);
  EXPECT_TRUE(d.lighting.frames_sent().empty());
}

TEST(RgbStatus, LaptopControllerNeverAnswers) {
  // The controller stays silent until the limit runs out, so 20 ms keeps the test short.
  Detection d(SimHost::laptop(), 20ms);
  const RgbStatus status = d.detect(true);
  // The unnumbered "ram" row shows that no memory module was read on this machine.
  EXPECT_EQ(ids(status), (std::vector<std::string>{"aura:hid#vid_0b05&pid_19af&mi_02#7&11c7d2e&0&0000", "ram"}));
  EXPECT_FALSE(status.devices[0].probed);
  EXPECT_EQ(status.devices[0].reason, RgbReason::query_failed);
  EXPECT_EQ(status.devices[0].probe_error, "the controller did not answer in time");
}

TEST(RgbStatus, MalformedTableGivesNoModules) {
  SimHost host = SimHost::desktop();
  // Keeps the 8-byte header and only 30 bytes after it, too little to yield a module, so the list
  // must end with the generic memory row.
  host.arrange([](SimMachine& m) { m.smbios = m.smbios->substr(0, 8 + 30); });
  Detection d(std::move(host));
  const RgbStatus status = d.detect(false);
  EXPECT_EQ(status.devices.back().id, "ram") << "the memory size is known";
}

}  // namespace
}  // namespace tarvex::engine
