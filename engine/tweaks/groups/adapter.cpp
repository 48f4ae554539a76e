/*
 * Tunes driver properties of the network adapters, held as registry values in each adapter's class
 * key. NIC_KEYWORDS names the values and their targets; plan_with matches that table against one
 * adapter and yields, for each change, what is there now and what to write. Capturing stores the
 * first and applying writes the second. Both take the plan anew from the registry, so a capture
 * must come before the write, or the tuned values would be recorded as the previous ones.
 */
#include "engine/tweaks/groups/adapter.hpp"

#include <algorithm>

#include "engine/common/utf8.hpp"
#include "engine/device/device_facts.hpp"
#include "engine/tweaks/groups/group_texts.hpp"

namespace tarvex::engine {
namespace {

namespace adapter_texts = group_texts::adapter;

ItemView view(const char* title, const char* note, const char* section, const char* section_title, Impact impact,
              Requirement requirement = NoRequirement{}) {
  return ItemView{std::move(requirement), title, note, section, section_title, impact};
}

ItemView offload(const char* title, const char* note) {
  return view(title, note, "offload", adapter_texts::section_offload, Impact::Moderate);
}

ItemView nic_power(const char* title, const char* note) {
  return view(title, note, "nic_power", adapter_texts::section_nic_power, Impact::Moderate);
}

std::vector<NicKeyChange> plan_with(Host& host, std::string_view subkey, const DeviceFacts& facts) {
  std::vector<NicKeyChange> plan;
  if (!is_adapter_subkey(subkey)) return plan;
  const std::string path = network_adapter_key(subkey);
  for (const NicKeywordRow& row : NIC_KEYWORDS) {
    // A set result from check_requirement means the requirement is not met, so the row is skipped.
    if (has_requirement(row.view.requirement) && check_requirement(row.view.requirement, facts)) continue;
    std::optional<RegValue> current = host.reg_read(Hive::Hklm, path, row.keyword);
    if (!current) continue;
    // Keeps to the driver's type: a target of 0 is written as DWORD 0 over a DWORD and as the text
    // "0" otherwise. A value already at its target is planned too, so it is captured and written
    // like the others.
    RegValue value = current->is_dword() ? RegValue::dword(row.value) : RegValue::sz(std::to_string(row.value));
    plan.push_back(NicKeyChange{path, std::move(*current), std::move(value), std::string(row.keyword)});
  }
  return plan;
}

// The 5 extra characters are the separator and the four digits, as in \0001. Checking the size
// first keeps the index and the substr after it in range.
bool is_network_adapter_key(std::string_view path) {
  const std::string_view prefix = k_network_class_key;
  return path.size() == prefix.size() + 5 && iequals_ascii(path.substr(0, prefix.size()), prefix) &&
         path[prefix.size()] == '\\' && is_adapter_subkey(path.substr(prefix.size() + 1));
}

}  // namespace

// The row order is also the order of plans, of present keywords and of the displayed items. Only
// the first row names a requirement; the others depend just on the value being present.
const std::array<NicKeywordRow, 9> NIC_KEYWORDS = {{
    {view(adapter_texts::interrupt_moderation_title, adapter_texts::interrupt_moderation_note, "interrupts",
          adapter_texts::section_interrupts, Impact::Risky, NicFamilies{{NicFamily::Intel, NicFamily::Realtek}}),
     "*InterruptModeration", 0},
    {offload(adapter_texts::rss_title, adapter_texts::rss_note), "*RSS", 1},
    {offload(adapter_texts::lso_ipv4_title, adapter_texts::lso_ipv4_note), "*LsoV2IPv4", 1},
    {offload(adapter_texts::lso_ipv6_title, adapter_texts::lso_ipv6_note), "*LsoV2IPv6", 1},
    {nic_power(adapter_texts::eee_title, adapter_texts::eee_note), "*EEE", 0},
    {nic_power(adapter_texts::advanced_eee_title, adapter_texts::advanced_eee_note), "AdvancedEEE", 0},
    {nic_power(adapter_texts::green_ethernet_title, adapter_texts::green_ethernet_note), "EnableGreenEthernet", 0},
    {nic_power(adapter_texts::power_saving_title, adapter_texts::power_saving_note), "PowerSavingMode", 0},
    {nic_power(adapter_texts::power_down_pll_title, adapter_texts::power_down_pll_note), "PowerDownPll", 0},
}};

std::string network_adapter_key(std::string_view subkey) {
  std::string key(k_network_class_key);
  key += '\\';
  key += subkey;
  return key;
}

std::vector<std::string> present_nic_keywords(Host& host, std::string_view adapter_path) {
  std::vector<std::string> present;
  for (const NicKeywordRow& row : NIC_KEYWORDS) {
    if (host.reg_read(Hive::Hklm, adapter_path, row.keyword)) present.emplace_back(row.keyword);
  }
  return present;
}

std::vector<NetworkAdapter> list_network_adapters(Host& host) {
  std::vector<NetworkAdapter> adapters;
  for (const std::string& subkey : host.reg_subkeys(Hive::Hklm, k_network_class_key)) {
    if (!is_adapter_subkey(subkey)) continue;
    const std::string path = network_adapter_key(subkey);
    NetworkAdapter adapter;
    adapter.subkey = subkey;
    const auto description = host.reg_read(Hive::Hklm, path, "DriverDesc");
    adapter.name = description && description->is_sz() && !description->as_sz().empty() ? description->as_sz() : subkey;
    adapter.keywords = present_nic_keywords(host, path);
    // Requirements play no part here: an adapter whose only keyword is *InterruptModeration counts
    // as tunable even where the plan then leaves that row out and comes back empty.
    adapter.tunable = !adapter.keywords.empty();
    if (!adapter.tunable) adapter.message = k_no_tunable_keywords;
    adapters.push_back(std::move(adapter));
  }
  // The subkeys have equal length, so text order is number order: 0002 comes before 0010.
  std::stable_sort(adapters.begin(), adapters.end(),
                   [](const NetworkAdapter& a, const NetworkAdapter& b) { return a.subkey < b.subkey; });
  return adapters;
}

std::vector<NicKeyChange> adapter_plan(Host& host, std::string_view subkey) {
  return plan_with(host, subkey, read_device_facts(host));
}

void capture_adapter_values(Host& host, std::string_view subkey, std::vector<RegSnapshot>& regs) {
  for (NicKeyChange& change : adapter_plan(host, subkey)) {
    regs.push_back(
        RegSnapshot{Hive::Hklm, std::move(change.path), std::move(change.keyword), std::move(change.previous)});
  }
}

void write_adapter_values(Host& host, std::string_view subkey) {
  for (const NicKeyChange& change : adapter_plan(host, subkey)) {
    (void)host.reg_write(Hive::Hklm, change.path, change.keyword, change.value);
  }
}

void adapter_capture(Host& host, Snapshot& snapshot) {
  // The facts are read once and shared by the adapters, where adapter_plan would read them again
  // for each one.
  const DeviceFacts facts = read_device_facts(host);
  for (const NetworkAdapter& adapter : list_network_adapters(host)) {
    if (!adapter.tunable) continue;
    for (NicKeyChange& change : plan_with(host, adapter.subkey, facts)) {
      snapshot.regs.push_back(
          RegSnapshot{Hive::Hklm, std::move(change.path), std::move(change.keyword), std::move(change.previous)});
    }
  }
}

// The stored snapshot is not consulted: the values come from a fresh plan, and a failed write does
// not stop the rest.
void adapter_apply(Host& host, const Snapshot*, ApplyJournal&) {
  const DeviceFacts facts = read_device_facts(host);
  for (const NetworkAdapter& adapter : list_network_adapters(host)) {
    if (!adapter.tunable) continue;
    for (const NicKeyChange& change : plan_with(host, adapter.subkey, facts)) {
      (void)host.reg_write(Hive::Hklm, change.path, change.keyword, change.value);
    }
  }
}

std::vector<ItemView> adapter_display_items() {
  std::vector<ItemView> views;
  for (const NicKeywordRow& row : NIC_KEYWORDS) views.push_back(row.view);
  return views;
}

// An entry passes only if it is a registry value in HKLM, directly in an adapter's key, under a
// name from the table. Letter case is ignored, as the registry itself ignores it.
bool adapter_may_restore(const RestoreEntry& entry) {
  const auto* reg = std::get_if<RegEntry>(&entry);
  if (reg == nullptr || reg->reg.hive != Hive::Hklm || !is_network_adapter_key(reg->reg.path)) return false;
  return std::any_of(NIC_KEYWORDS.begin(), NIC_KEYWORDS.end(),
                     [&](const NicKeywordRow& row) { return iequals_ascii(reg->reg.name, row.keyword); });
}

}  // namespace tarvex::engine
