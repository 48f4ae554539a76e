/*
 * Builds the list of lighting devices of one machine and turns it into JSON. detect_rgb_devices
 * takes a single snapshot of the HID interfaces, runs the probe on the control interface found in
 * it when asked to, and reads the memory modules; rgb_status_from then makes sorted rows from
 * these inputs without touching the platform. A slot keeps the first interface that fits, so
 * several interfaces of one controller still give one Aura row. That row and the probe's target
 * are chosen separately and can come from different interfaces.
 */
#include "engine/lighting/rgb_status.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {
namespace {

using json::Json;

// An interface on this page fills the lamp array slot whatever its vendor, product or usage.
constexpr std::uint16_t k_lamp_array_usage_page = 0x59;
constexpr std::uint16_t k_vendor_vendor = 0x3554;
constexpr std::uint16_t k_vendor_product = 0xF5F6;
// The controller's ids alone can match several of its interfaces, so is_aura_control also asks for
// this page and usage.
constexpr std::uint16_t k_control_usage_page = 0xFF72;
constexpr std::uint16_t k_control_usage = 0x00A1;

// The switch has no default, so a compiler can warn when an enumerator is added without a text;
// the return after it serves only values outside the enum. The other switches here work the same
// way.
const char* kind_text(RgbKind v) {
  switch (v) {
    case RgbKind::aura: return "aura";
    case RgbKind::lamp_array: return "lamp_array";
    case RgbKind::vendor: return "vendor";
    case RgbKind::ram: return "ram";
  }
  return "ram";
}

const char* state_text(RgbState v) {
  switch (v) {
    case RgbState::detect_only: return "detect_only";
    case RgbState::planned: return "planned";
    case RgbState::refused: return "refused";
    case RgbState::controlled: return "controlled";
  }
  return "refused";
}

const char* transport_text(RgbTransport v) {
  switch (v) {
    case RgbTransport::hid_vendor: return "hid_vendor";
    case RgbTransport::win_rt: return "win_rt";
    case RgbTransport::smbios: return "smbios";
  }
  return "smbios";
}

const char* source_text(RgbSource v) { return v == RgbSource::hid ? "hid" : "smbios"; }

const char* reason_text(RgbReason v) {
  switch (v) {
    case RgbReason::write_proof_missing: return "write_proof_missing";
    case RgbReason::phase_later: return "phase_later";
    case RgbReason::undocumented_protocol: return "undocumented_protocol";
    case RgbReason::no_user_smbus: return "no_user_smbus";
    case RgbReason::query_failed: return "query_failed";
    case RgbReason::not_asked: return "not_asked";
    case RgbReason::writes_proven: return "writes_proven";
  }
  return "no_user_smbus";
}

// Four digits and the terminator fill the buffer exactly, and a 16-bit value never needs more:
// 0x0B05 becomes "0B05" with its leading zero kept.
std::string hex4(std::uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

std::string trimmed(std::string_view text) { return std::string(trim_white_space(text)); }

bool is_aura(const HidDeviceInfo& i) { return i.vendor_id == k_aura_vendor && i.product_id == k_aura_product; }

// Both lengths must equal the size of HidReport, the buffer a control port transfers. An interface
// with 64-byte output reports is turned down even when its ids and usage match.
bool is_aura_control(const HidDeviceInfo& i) {
  return is_aura(i) && i.usage_page == k_control_usage_page && i.usage == k_control_usage &&
         i.input_report_length == k_controller_report_bytes && i.output_report_length == k_controller_report_bytes;
}

// The four slots of one pass; each filled by the first interface that fits.
struct Found {
  std::optional<std::string> lamp_array_id;
  std::optional<std::string> aura_id;
  // The untrimmed product string of the interface that set aura_id; it may be empty.
  std::string aura_name;
  std::optional<std::string> vendor_name;
};

// The tests are independent, so one interface can fill several slots: an Aura interface on page
// 0x59 yields both an Aura row and a lamp array row.
Found classify(const std::vector<HidDeviceInfo>& interfaces) {
  Found found;
  for (const HidDeviceInfo& i : interfaces) {
    if (!found.lamp_array_id && i.usage_page == k_lamp_array_usage_page) found.lamp_array_id = hid_device_id(i.path);
    if (!found.aura_id && is_aura(i)) {
      found.aura_id = hid_device_id(i.path);
      found.aura_name = i.product_name;
    }
    if (!found.vendor_name && i.vendor_id == k_vendor_vendor && i.product_id == k_vendor_product) {
      const std::string name = trimmed(i.product_name);
      found.vendor_name = name.empty() ? hid_device_id(i.path) : name;
    }
  }
  return found;
}

// Sets what every kind of row has. The rest keeps its defaults, so a memory row has empty vendor
// and product ids, no channels and frame_bytes 0.
RgbDevice row(std::string id, std::string name, RgbKind kind, RgbState state, RgbTransport transport, RgbSource source,
              RgbReason reason) {
  RgbDevice d;
  d.id = std::move(id);
  d.name = std::move(name);
  d.kind = kind;
  d.state = state;
  d.transport = transport;
  d.source = source;
  d.reason = reason;
  return d;
}

// found.aura_id must hold a value, as it is dereferenced without a test; rgb_status_from checks it
// before calling.
RgbDevice aura_row(const Found& found, const ProbeOutcome& probe) {
  RgbDevice d = row("aura:" + *found.aura_id, trimmed(found.aura_name), RgbKind::aura, RgbState::detect_only,
                    RgbTransport::hid_vendor, RgbSource::hid, RgbReason::not_asked);
  d.vendor_id = hex4(k_aura_vendor);
  d.product_id = hex4(k_aura_product);
  // A count of 0 adds no channel, so an empty list below means that neither count was reported.
  if (probe.argb > 0) d.channels.push_back({"argb", probe.argb});
  if (probe.rgb > 0) d.channels.push_back({"rgb", probe.rgb});
  d.firmware = probe.firmware;
  d.frame_bytes = k_controller_report_bytes;
  d.probe_error = probe.error;
  // The branch order sets the priority: channels or firmware make the device probed even if the
  // probe also ended with an error, whose text stays in probe_error. The error decides the reason
  // only when nothing was learned.
  if (!probe.attempted) {
    d.reason = RgbReason::not_asked;
  } else if (!d.channels.empty() || !probe.firmware.empty()) {
    d.probed = true;
    d.reason = RgbReason::write_proof_missing;
  } else if (!probe.error.empty()) {
    d.reason = RgbReason::query_failed;
  } else {
    d.reason = RgbReason::write_proof_missing;
  }
  return d;
}

// Compares as unsigned bytes so that values from 0x80 up sort after ASCII even where char is
// signed.
bool bytes_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// The exact-text tests expect the keys in this order, with empty values written out instead of
// left out.
Json device_json(const RgbDevice& d) {
  Json channels = Json::array();
  for (const RgbChannel& c : d.channels) channels.push_back(Json{{"channel", c.channel}, {"count", c.count}});
  Json out = Json::object();
  out["id"] = d.id;
  out["name"] = d.name;
  out["kind"] = kind_text(d.kind);
  out["state"] = state_text(d.state);
  out["transport"] = transport_text(d.transport);
  out["source"] = source_text(d.source);
  out["vendor_id"] = d.vendor_id;
  out["product_id"] = d.product_id;
  out["channels"] = std::move(channels);
  out["firmware"] = d.firmware;
  out["frame_bytes"] = d.frame_bytes;
  out["reason"] = reason_text(d.reason);
  out["probed"] = d.probed;
  out["probe_error"] = d.probe_error;
  return out;
}

}  // namespace

std::string hid_device_id(std::string_view path) {
  constexpr std::string_view prefix = "\\\\?\\";
  while (path.starts_with(prefix)) path.remove_prefix(prefix.size());
  // The cut comes before the "#" is stripped because the separator stands in front of the brace:
  // "hid#x#{guid}" becomes "hid#x#", then "hid#x".
  if (const std::size_t brace = path.find('{'); brace != std::string_view::npos) path = path.substr(0, brace);
  while (path.ends_with('#')) path.remove_suffix(1);
  return std::string(path);
}

void sort_rgb_devices(std::vector<RgbDevice>& devices) {
  // Kinds compare by their place in RgbKind, so moving an enumerator reorders the list.
  std::stable_sort(devices.begin(), devices.end(), [](const RgbDevice& a, const RgbDevice& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    return bytes_less(a.id, b.id);
  });
}

// Returns the full path, not the shortened id, because the probe is handed this value to reach the
// interface.
std::optional<std::string> aura_control_path(const std::vector<HidDeviceInfo>& interfaces) {
  for (const HidDeviceInfo& i : interfaces) {
    if (is_aura_control(i)) return i.path;
  }
  return std::nullopt;
}

RgbStatus rgb_status_from(const std::vector<HidDeviceInfo>& interfaces, const ProbeOutcome& probe,
                          const std::vector<MemoryModule>& modules, bool memory_size_known) {
  const Found found = classify(interfaces);
  RgbStatus status;
  if (found.aura_id) status.devices.push_back(aura_row(found, probe));
  if (found.lamp_array_id) {
    status.devices.push_back(row("lamparray:" + *found.lamp_array_id, "", RgbKind::lamp_array, RgbState::planned,
                                 RgbTransport::win_rt, RgbSource::hid, RgbReason::phase_later));
  }
  if (found.vendor_name) {
    RgbDevice d = row("vendor:" + hex4(k_vendor_vendor) + ":" + hex4(k_vendor_product), trimmed(*found.vendor_name),
                      RgbKind::vendor, RgbState::refused, RgbTransport::hid_vendor, RgbSource::hid,
                      RgbReason::undocumented_protocol);
    d.vendor_id = hex4(k_vendor_vendor);
    d.product_id = hex4(k_vendor_product);
    status.devices.push_back(std::move(d));
  }
  // The id is the module's index in table order, while sorting compares ids as text, so "ram:10"
  // lands before "ram:2". The locator is never used as a name.
  for (std::size_t i = 0; i < modules.size(); ++i) {
    std::string name = trimmed(modules[i].part_number);
    if (name.empty()) name = trimmed(modules[i].manufacturer);
    status.devices.push_back(row("ram:" + std::to_string(i), std::move(name), RgbKind::ram, RgbState::refused,
                                 RgbTransport::smbios, RgbSource::smbios, RgbReason::no_user_smbus));
  }
  // Without modules, a known memory size still gives one unnumbered row; with neither, memory is
  // not listed at all.
  if (modules.empty() && memory_size_known) {
    status.devices.push_back(row("ram", "", RgbKind::ram, RgbState::refused, RgbTransport::smbios, RgbSource::smbios,
                                 RgbReason::no_user_smbus));
  }
  sort_rgb_devices(status.devices);
  return status;
}

RgbStatus detect_rgb_devices(const RgbDetection& detection, bool ask) {
  const std::vector<HidDeviceInfo> interfaces = detection.platform.enumerate_hid_interfaces();
  // Stays untouched when nobody asked or no control interface matched, and an outcome without an
  // attempt gives the reason not_asked.
  ProbeOutcome probe;
  if (ask) {
    if (const std::optional<std::string> control = aura_control_path(interfaces)) {
      probe = detection.probe.run_controller_probe(*control);
    }
  }
  return rgb_status_from(interfaces, probe, read_memory_modules(detection.platform), detection.memory_size_known);
}

Json rgb_status_json(const RgbStatus& status) {
  Json devices = Json::array();
  for (const RgbDevice& d : status.devices) devices.push_back(device_json(d));
  Json out = Json::object();
  out["devices"] = std::move(devices);
  out["writes_proven"] = status.writes_proven;
  return out;
}

}  // namespace tarvex::engine
