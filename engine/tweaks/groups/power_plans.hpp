#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/requirement.hpp"
#include "engine/tweaks/groups/group_table.hpp"
#include "engine/tweaks/groups/tweak_item.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

inline constexpr std::string_view k_balanced_scheme = "381b4222-f694-41f0-9685-ff5bb260df2e";
inline constexpr std::string_view k_high_performance_scheme = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";

// The program's plans, recognised by name alone.
inline constexpr std::string_view k_laptop_plan_name = "Tarvex Laptop";
inline constexpr std::string_view k_desktop_plan_name = "Tarvex Desktop";

// Where a scheme's settings live: this key, "\", scheme, "\", subgroup, "\", setting.
inline constexpr std::string_view k_power_schemes_key = "SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes";

// One power setting written into the program's plan, with its display texts.
struct PowerSettingRow {
  Requirement requirement;
  std::string_view title_fa;
  std::string_view note_fa;
  std::string_view section;
  std::string_view section_title;
  Impact impact = Impact::Moderate;
  std::string_view subgroup;
  std::string_view setting;
  std::uint32_t ac = 0;  // on mains power
  std::uint32_t dc = 0;  // on battery

  ItemView view() const { return ItemView{requirement, title_fa, note_fa, section, section_title, impact}; }
};

// The same six settings and texts in both tables; only the values differ.
extern const std::array<PowerSettingRow, 6> DESKTOP_POWER_SETTINGS;
extern const std::array<PowerSettingRow, 6> LAPTOP_POWER_SETTINGS;

// The key of one setting of a scheme.
std::string power_setting_key(std::string_view scheme, const PowerSettingRow& row);

enum class PowerPlanOutcomeKind {
  OwnPlanActive = 0,  // no message
  BuiltInActive = 1,  // a built-in scheme instead, message set
  NoneActive = 2,     // nothing could be made active, message set
};

struct PowerPlanOutcome {
  std::optional<std::string> plan;     // the scheme that ended up active
  std::optional<std::string> message;  // why the program's plan is not the active one
  bool laptop = false;
  PowerPlanOutcomeKind kind = PowerPlanOutcomeKind::NoneActive;
  bool operator==(const PowerPlanOutcome&) const = default;
};

// Finds or makes this machine kind's plan, writes its six settings and makes
// it active; falls back to a built-in scheme. Every host failure is absorbed.
// A copy it makes is recorded (Snapshot::power_copy) through the journal
// before it is named and the record dropped once it is named or deleted; a
// copy that cannot be recorded is deleted at once. `recorded_copy`, a copy
// an earlier run recorded and never named, is named instead of a new copy
// when it is still there.
PowerPlanOutcome ensure_own_power_plan(Host& host, ApplyJournal& journal,
                                       const std::optional<std::string>& recorded_copy = std::nullopt);

// Deletes a recorded copy that was never named; true when it is gone (or
// named as a program plan, which goes by its name), false when it stays (the
// active scheme, or refused).
bool remove_unnamed_power_copy(Host& host, std::string_view guid);

// Whether the machine has a battery, asked of the host once per process.
bool machine_has_battery(Host& host);
// Forgets the kept answer, so that tests can switch machines.
void forget_battery_answer();

// True exactly for "Tarvex Desktop" and "Tarvex Laptop", byte for byte.
bool is_own_power_plan(std::string_view name);

// Makes the scheme active; false for a text that is no GUID or when Windows
// refuses.
bool activate_power_scheme(Host& host, std::string_view guid);

// The machine's schemes, in the host's order.
std::vector<PowerScheme> power_plans(Host& host);

// The group's seven dashboard rows: the six settings, then the plan itself.
std::vector<ItemView> power_display_items();

}  // namespace tarvex::engine
