/*
 * Supplies the keyboard, mouse and pointer registry items and switches off USB selective suspend
 * in the active power scheme. The items are a fixed list, while the USB values sit under a key
 * named after the scheme and are worked out anew on each call. Capture and apply both take them
 * from usb_suspend_entries, and capture must come first to see the old values. Apply and restore
 * end by activating the scheme again so that the values in the registry take effect.
 */
#include "engine/tweaks/groups/peripheral.hpp"

#include "engine/common/utf8.hpp"
#include "engine/tweaks/groups/group_texts.hpp"
#include "engine/tweaks/groups/power_plans.hpp"

namespace tarvex::engine {
namespace {

namespace peripheral_texts = group_texts::peripheral;

// The USB settings subgroup and its selective-suspend setting.
constexpr std::string_view k_usb_setting = "2a737441-1930-4402-8d77-b2bebba308a3\\48e6b7a6-50f5-4782-a5d4-53bb8f07e226";
// One value for mains power and one for battery. The restore filter uses the same names, so it
// accepts exactly what apply writes.
constexpr const char* k_usb_value_names[] = {"ACSettingIndex", "DCSettingIndex"};

// The admin flag follows the hive: HKLM items need elevation, the per-user HKCU ones do not.
RegTweak item(const char* title, const char* note, const char* section, const char* section_title, Hive hive,
              const char* path, const char* name, RegValue value) {
  return RegTweak{NoRequirement{}, title, note, section, section_title, Impact::Moderate,
                  std::move(value), path, name, hive, hive == Hive::Hklm};
}

std::string usb_suspend_key(std::string_view scheme) {
  std::string key(k_power_schemes_key);
  key += '\\';
  key += scheme;
  key += '\\';
  key += k_usb_setting;
  return key;
}

// The scheme part must be one path component that names a GUID.
bool is_usb_suspend_key(std::string_view path) {
  // Each count includes one backslash. A path longer than both together leaves at least one
  // character for the scheme and keeps the index reads below within range.
  const std::size_t head = k_power_schemes_key.size() + 1;
  const std::size_t tail = k_usb_setting.size() + 1;
  if (path.size() <= head + tail) return false;
  if (!iequals_ascii(path.substr(0, k_power_schemes_key.size()), k_power_schemes_key) || path[head - 1] != '\\') {
    return false;
  }
  if (!iequals_ascii(path.substr(path.size() - k_usb_setting.size()), k_usb_setting) ||
      path[path.size() - tail] != '\\') {
    return false;
  }
  const std::string_view scheme = path.substr(head, path.size() - head - tail);
  return scheme.find('\\') == std::string_view::npos && parse_guid(scheme).has_value();
}

// Setting the scheme that is already active makes Windows pick up values changed in the registry.
// Without an active scheme nothing happens.
void reactivate_scheme(Host& host) {
  if (const auto active = host.active_power_scheme()) (void)host.set_active_power_scheme(*active);
}

}  // namespace

std::vector<RegTweak> peripheral_items() {
  constexpr const char* mouse = "Control Panel\\Mouse";
  return {
      item(peripheral_texts::keyboard_queue_title, peripheral_texts::keyboard_queue_note, "input_buffer", peripheral_texts::section_input_buffer,
           Hive::Hklm, "SYSTEM\\CurrentControlSet\\Services\\kbdclass\\Parameters", "KeyboardDataQueueSize",
           RegValue::dword(200)),
      item(peripheral_texts::mouse_queue_title, peripheral_texts::mouse_queue_note, "input_buffer", peripheral_texts::section_input_buffer,
           Hive::Hklm, "SYSTEM\\CurrentControlSet\\Services\\mouclass\\Parameters", "MouseDataQueueSize",
           RegValue::dword(200)),
      item(peripheral_texts::pointer_title, peripheral_texts::pointer_note, "pointer", peripheral_texts::section_pointer, Hive::Hkcu, mouse,
           "MouseSpeed", RegValue::sz("0")),
      item(peripheral_texts::pointer_title, peripheral_texts::pointer_note, "pointer", peripheral_texts::section_pointer, Hive::Hkcu, mouse,
           "MouseThreshold1", RegValue::sz("0")),
      item(peripheral_texts::pointer_title, peripheral_texts::pointer_note, "pointer", peripheral_texts::section_pointer, Hive::Hkcu, mouse,
           "MouseThreshold2", RegValue::sz("0")),
  };
}

// Empty when the active scheme cannot be read, which turns capture and apply into no-ops.
std::vector<UsbSuspendValue> usb_suspend_entries(Host& host) {
  const auto active = host.active_power_scheme();
  if (!active) return {};
  const std::string path = usb_suspend_key(*active);
  std::vector<UsbSuspendValue> entries;
  for (const char* name : k_usb_value_names) entries.push_back(UsbSuspendValue{path, RegValue::dword(0), name});
  return entries;
}

void peripheral_capture(Host& host, Snapshot& snapshot) {
  for (UsbSuspendValue& entry : usb_suspend_entries(host)) {
    // The read has to come before the push, which moves the path and name out of the entry.
    auto previous = host.reg_read(Hive::Hklm, entry.path, entry.name);
    snapshot.regs.push_back(RegSnapshot{Hive::Hklm, std::move(entry.path), std::move(entry.name), std::move(previous)});
  }
}

void peripheral_apply(Host& host, const Snapshot*, ApplyJournal&) {
  const std::vector<UsbSuspendValue> entries = usb_suspend_entries(host);
  if (entries.empty()) return;
  for (const UsbSuspendValue& entry : entries) (void)host.reg_write(Hive::Hklm, entry.path, entry.name, entry.value);
  // Comes after both writes, so that one activation covers the mains and battery values.
  reactivate_scheme(host);
}

// Puts no value back itself; it only makes the active scheme take up what the registry holds at
// that point.
void peripheral_restore(Host& host, const Snapshot&, Snapshot&) { reactivate_scheme(host); }

// The scheme in the path need not be the active one, so values recorded under another plan are
// still accepted after the user switches.
bool peripheral_may_restore(const RestoreEntry& entry) {
  const auto* reg = std::get_if<RegEntry>(&entry);
  if (reg == nullptr || reg->reg.hive != Hive::Hklm || !is_usb_suspend_key(reg->reg.path)) return false;
  for (const char* name : k_usb_value_names) {
    if (iequals_ascii(reg->reg.name, name)) return true;
  }
  return false;
}

}  // namespace tarvex::engine
