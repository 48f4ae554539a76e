/*
 * Creates, configures, activates and cleans up the program's own power plan. ensure_own_power_plan
 * looks the plan up by name, or else clones a built-in scheme, journals the clone, names it and
 * clears the record; then it writes the settings and activates the plan. Failures along the way
 * end in fall_back, which activates a built-in scheme and carries the reason as a message. Whether
 * the machine counts as a laptop comes from a battery answer cached for the process, and that
 * picks plan name, base scheme and settings table together. remove_unnamed_power_copy clears up a
 * clone that never got its name.
 */
#include "engine/tweaks/groups/power_plans.hpp"

#include <mutex>

#include "engine/common/utf8.hpp"
#include "engine/tweaks/groups/group_texts.hpp"

namespace tarvex::engine {
namespace {

namespace power_texts = group_texts::power;

constexpr std::string_view k_processor_subgroup = "54533251-82be-4824-96c1-47b60b740d00";
constexpr std::string_view k_pcie_subgroup = "501a4d13-42af-4429-9fd1-a8218c268e20";
constexpr std::string_view k_disk_subgroup = "0012ee47-9041-4b5d-9b77-535fba8b1442";

// Matched to a setting purely by its position in the array, so the order here must follow the rows
// in settings_table.
struct SettingValues {
  std::uint32_t ac;
  std::uint32_t dc;
};

// Both tables share every field but the values, so they are built from one list.
std::array<PowerSettingRow, 6> settings_table(const std::array<SettingValues, 6>& values) {
  // The index picks the value pair, and the rest is the same for both tables. With i = 4 the
  // desktop table gets 0/0 and the laptop table 1/2 for the same setting.
  const auto row = [&](std::size_t i, const char* title, const char* note, const char* section,
                       const char* section_title, std::string_view subgroup, std::string_view setting) {
    return PowerSettingRow{NoRequirement{}, title,   note,         section,     section_title,
                           Impact::Moderate, subgroup, setting, values[i].ac, values[i].dc};
  };
  return {
      row(0, power_texts::boost_title, power_texts::boost_note, "processor", power_texts::section_processor, k_processor_subgroup,
          "be337238-0d82-4146-a960-4f3749d470c7"),
      row(1, power_texts::min_state_title, power_texts::min_state_note, "processor", power_texts::section_processor,
          k_processor_subgroup, "893dee8e-2bef-41e0-89c6-b55d0929964c"),
      row(2, power_texts::max_state_title, power_texts::max_state_note, "processor", power_texts::section_processor,
          k_processor_subgroup, "bc5038f7-23e0-4960-96da-33abaf5935ec"),
      row(3, power_texts::cooling_title, power_texts::cooling_note, "processor", power_texts::section_processor, k_processor_subgroup,
          "94d3a615-a899-4ac5-ae2b-e4d8f634367f"),
      row(4, power_texts::pcie_title, power_texts::pcie_note, "devices", power_texts::section_devices, k_pcie_subgroup,
          "ee12f906-d277-404b-b6da-e5fa1a576df5"),
      row(5, power_texts::disk_idle_title, power_texts::disk_idle_note, "devices", power_texts::section_devices, k_disk_subgroup,
          "6738e2c4-e8a5-4a42-b16a-e040e769756e"),
  };
}

// Unknown until the first plan is made; the answer is kept for the process.
std::mutex battery_mutex;  // guards battery_answer
// Empty means not asked yet, which is different from a stored false.
std::optional<bool> battery_answer;

// Holds views and a pointer to objects with static lifetime, so it can be returned by value and
// kept without owning anything.
struct MachineKind {
  std::string_view plan_name;
  std::string_view base_scheme;
  const std::array<PowerSettingRow, 6>* settings;
  std::string_view word;
};

MachineKind machine_kind(bool laptop) {
  if (laptop) return {k_laptop_plan_name, k_balanced_scheme, &LAPTOP_POWER_SETTINGS, "Laptop"};
  return {k_desktop_plan_name, k_high_performance_scheme, &DESKTOP_POWER_SETTINGS, "Desktop"};
}

// Replaces just the first {} and returns a pattern without one unchanged. For example, "could not
// name the {} copy" with "Laptop" becomes "could not name the Laptop copy".
std::string with_argument(std::string_view pattern, std::string_view argument) {
  std::string out(pattern);
  const auto at = out.find("{}");
  if (at != std::string::npos) out.replace(at, 2, argument);
  return out;
}

// Tries the scheme this machine kind is based on, then High performance. The two differ on a
// laptop, where Balanced comes first; on a desktop both attempts name High performance. The
// message is kept in each outcome, so the caller learns why its own plan is not active even when a
// built-in scheme took over.
PowerPlanOutcome fall_back(Host& host, bool laptop, std::string message) {
  const std::string_view base = machine_kind(laptop).base_scheme;
  if (host.set_active_power_scheme(base)) {
    return {std::string(base), std::move(message), laptop, PowerPlanOutcomeKind::BuiltInActive};
  }
  if (host.set_active_power_scheme(k_high_performance_scheme)) {
    return {std::string(k_high_performance_scheme), std::move(message), laptop, PowerPlanOutcomeKind::BuiltInActive};
  }
  return {std::nullopt, std::move(message), laptop, PowerPlanOutcomeKind::NoneActive};
}

// Compares byte for byte and takes the first match in the host's order. It returns a copy of the
// GUID, so the result does not depend on the list.
std::optional<std::string> scheme_named(const std::vector<PowerScheme>& schemes, std::string_view name) {
  for (const PowerScheme& scheme : schemes) {
    if (scheme.name == name) return scheme.guid;
  }
  return std::nullopt;
}

// The pointer leads into the caller's list and is valid only as long as that list is. GUIDs are
// compared without regard to letter case.
const PowerScheme* find_scheme(const std::vector<PowerScheme>& schemes, std::string_view guid) {
  for (const PowerScheme& scheme : schemes) {
    if (iequals_ascii(scheme.guid, guid)) return &scheme;
  }
  return nullptr;
}

// A scheme that is there and bears no program plan's name.
bool unnamed_scheme(const std::vector<PowerScheme>& schemes, std::string_view guid) {
  const PowerScheme* scheme = find_scheme(schemes, guid);
  return scheme != nullptr && !is_own_power_plan(scheme->name);
}

}  // namespace

const std::array<PowerSettingRow, 6> DESKTOP_POWER_SETTINGS =
    settings_table({{{2, 2}, {100, 100}, {100, 100}, {1, 1}, {0, 0}, {0, 0}}});
// Each pair is mains then battery. The last one, {600, 300}, therefore writes 600 to
// ACSettingIndex and 300 to DCSettingIndex of the disk setting.
const std::array<PowerSettingRow, 6> LAPTOP_POWER_SETTINGS =
    settings_table({{{1, 1}, {5, 5}, {100, 100}, {0, 0}, {1, 2}, {600, 300}}});

std::string power_setting_key(std::string_view scheme, const PowerSettingRow& row) {
  std::string key(k_power_schemes_key);
  for (const std::string_view part : {scheme, row.subgroup, row.setting}) {
    key += '\\';
    key += part;
  }
  return key;
}

bool machine_has_battery(Host& host) {
  {
    std::lock_guard lock(battery_mutex);
    if (battery_answer) return *battery_answer;
  }
  // Asked outside the lock: two first callers may both ask and store the same answer.
  const bool answer = host.has_battery();
  std::lock_guard lock(battery_mutex);
  battery_answer = answer;
  return answer;
}

void forget_battery_answer() {
  std::lock_guard lock(battery_mutex);
  battery_answer.reset();
}

PowerPlanOutcome ensure_own_power_plan(Host& host, ApplyJournal& journal,
                                       const std::optional<std::string>& recorded_copy) {
  const bool laptop = machine_has_battery(host);
  const MachineKind kind = machine_kind(laptop);

  // One listing serves both the search by name and the check of the recorded copy, so both see the
  // same state of the machine.
  const std::vector<PowerScheme> schemes = host.power_schemes();
  std::optional<std::string> plan = scheme_named(schemes, kind.plan_name);
  if (!plan) {
    const auto forget_copy = [&journal] { return journal.record([](Snapshot& s) { s.power_copy.reset(); }); };
    std::optional<std::string> copy;
    // A recorded GUID that is no longer listed, or that already bears a program plan's name, is
    // passed over and a new clone is made.
    if (recorded_copy && unnamed_scheme(schemes, *recorded_copy)) copy = recorded_copy;
    if (!copy) {
      copy = host.duplicate_power_scheme(kind.base_scheme);
      if (!copy) {
        return fall_back(host, laptop, with_argument("could not clone the built-in {} plan", kind.base_scheme));
      }
      // Once named it is told apart by its name; until then only this record
      // tells it from a copy of the user's.
      if (!journal.record([&copy](Snapshot& s) { s.power_copy = copy; })) {
        (void)host.delete_power_scheme(*copy);
        return fall_back(host, laptop, with_argument("could not record the {} copy", kind.word));
      }
    }
    // If the delete fails as well, the record must survive: the copy has no telling name, so its
    // GUID is the one thing a later run can find it by.
    if (!host.rename_power_scheme(*copy, kind.plan_name)) {
      // A copy that stays is kept on record for a later run to remove.
      if (host.delete_power_scheme(*copy)) (void)forget_copy();
      return fall_back(host, laptop, with_argument("could not name the {} copy", kind.word));
    }
    (void)forget_copy();
    plan = std::move(copy);
  }

  // Runs for a reused plan too, so values changed since the last run are set back. A refused write
  // is ignored and the remaining settings are still written. Activation comes afterwards, so the
  // plan takes effect with its values in place.
  for (const PowerSettingRow& row : *kind.settings) {
    const std::string key = power_setting_key(*plan, row);
    (void)host.reg_write(Hive::Hklm, key, "ACSettingIndex", RegValue::dword(row.ac));
    (void)host.reg_write(Hive::Hklm, key, "DCSettingIndex", RegValue::dword(row.dc));
  }

  // The plan is not deleted here; it already has its name and settings, and the next run finds it
  // by name.
  if (!host.set_active_power_scheme(*plan)) {
    return fall_back(host, laptop, with_argument("the {} plan could not be made active", kind.plan_name));
  }
  return {std::move(plan), std::nullopt, laptop, PowerPlanOutcomeKind::OwnPlanActive};
}

bool remove_unnamed_power_copy(Host& host, std::string_view guid) {
  // A scheme that is missing or has been named counts as done without any delete, so a finished
  // plan is not lost through a stale record.
  if (!unnamed_scheme(host.power_schemes(), guid)) return true;
  const std::optional<std::string> active = host.active_power_scheme();
  if (active && iequals_ascii(*active, guid)) return false;
  return host.delete_power_scheme(guid);
}

bool is_own_power_plan(std::string_view name) { return name == k_desktop_plan_name || name == k_laptop_plan_name; }

bool activate_power_scheme(Host& host, std::string_view guid) {
  // Text that is no GUID is turned away before the host is called. Accepted text is passed on as
  // it came, including upper case or surrounding blanks.
  if (!parse_guid(guid)) return false;
  return host.set_active_power_scheme(guid);
}

std::vector<PowerScheme> power_plans(Host& host) { return host.power_schemes(); }

std::vector<ItemView> power_display_items() {
  std::vector<ItemView> items;
  // The desktop table can stand for laptops too, because view() leaves out the AC and DC values,
  // where the two tables differ.
  for (const PowerSettingRow& row : DESKTOP_POWER_SETTINGS) items.push_back(row.view());
  items.push_back(ItemView{NoRequirement{}, power_texts::plan_title, power_texts::plan_note, "plan", power_texts::section_plan,
                           Impact::Moderate});
  return items;
}

}  // namespace tarvex::engine
