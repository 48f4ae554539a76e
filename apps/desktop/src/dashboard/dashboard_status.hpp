#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/src/app_context.hpp"
#include "engine/common/result.hpp"
#include "engine/device/device_profile.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::app {

// One tweak of a group row.
struct DashboardTweak {
  std::string title;
  std::string effect;
  std::string impact;  // "safe", "moderate", "risky"
  std::optional<std::string> key;
  bool on = true;  // false only when the user switched this tweak off
  bool available = true;
  std::optional<std::string> note;
  std::string category;
  std::string category_label;
  friend bool operator==(const DashboardTweak&, const DashboardTweak&) = default;
};

// The running game preset that holds a group on the machine.
struct GroupPreset {
  std::string game;  // the game's id
  std::string name;  // the name its stored preset carries, else the id
  friend bool operator==(const GroupPreset&, const GroupPreset&) = default;
};

// One tweak group.
struct DashboardGroup {
  std::string id;
  bool on = false;  // switched on, or held by the running preset; always false when locked
  bool locked = false;
  bool needs_admin = false;
  std::optional<std::string> reason;
  std::vector<DashboardTweak> tweaks;
  bool recommended = false;
  std::optional<GroupPreset> preset;  // the running preset that holds it
  friend bool operator==(const DashboardGroup&, const DashboardGroup&) = default;
};

struct SystemSummary {
  std::vector<engine::SummaryLine> lines;
  std::vector<engine::DeviceRecommendation> recommendations;
  std::vector<std::string> recommended_groups;
  bool unknown = false;  // the profile holds no fact at all
};

struct TimerOption {
  std::string key;
  std::string title;
  std::string effect;
};

struct KnownApp {
  std::string id;
  std::string label;
  std::string setting;
  bool installed = false;
  bool selected = false;
};

struct DashboardPowerPlan {
  std::string guid;
  std::string name;
  bool active = false;
  bool own = false;  // one of the program's own plans
};

// The record the dashboard shows, answered by the status and tuning commands.
struct DashboardStatus {
  bool elevated = false;
  std::vector<DashboardGroup> groups;  // all thirteen, table order
  SystemSummary system;
  std::optional<std::string> restore_warning;
  std::string timer;
  std::vector<TimerOption> timer_options;
  std::vector<std::string> apps_selection;
  std::vector<KnownApp> apps_known;
  std::vector<DashboardPowerPlan> power_plans;  // active first
  std::string power_plan;                      // "" when the active scheme cannot be read
};

// The state files the record is built from: a command that answers it reads
// them before it changes anything.
inline constexpr engine::StateFile k_dashboard_files[] = {engine::StateFile::group_prefs, engine::StateFile::timer_pref,
                                                          engine::StateFile::apps_pref, engine::StateFile::tweaks_off,
                                                          engine::StateFile::profile_book};

// Builds the record afresh. `failed` names the groups that failed to apply in
// the operation asking for it (exact id texts; others change nothing); they
// are shown locked and off. A group the running game boost holds (its
// preset's groups, and the adapter it tuned) is shown on, with the preset.
// `restore_warning` is null. Fails only with the read error of one of
// k_dashboard_files: read as defaults, the record would show switches off
// that the machine holds on.
Result<DashboardStatus> build_dashboard_status(AppContext& context, const std::vector<std::string>& failed = {});

// The record's JSON form: every field in order, absent values as null.
json::Json dashboard_status_json(const DashboardStatus& status);

}  // namespace tarvex::app
