/*
 * Gathers stored switches, the device profile, the running game boost and the host's power and app
 * state into one DashboardStatus, and turns such a record into JSON. build_dashboard_status first
 * checks that the state files can be read and settles the app selection, then loads the
 * preferences and the boost hold once and hands them to build_group_row for each group. A failure
 * in those first steps ends the build before there is a record. dashboard_status_json works on a
 * finished record and touches neither the host nor the files.
 */
#include "apps/desktop/src/dashboard/dashboard_status.hpp"

#include <algorithm>
#include <string_view>

#include "apps/desktop/src/dashboard/dashboard_texts.hpp"
#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/store/apps_selection.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/tweaks/groups/apps.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/store/tweaks_off.hpp"
#include "engine/tweaks/groups/group_table.hpp"
#include "engine/tweaks/groups/group_tweaks.hpp"
#include "engine/tweaks/groups/power_plans.hpp"

namespace tarvex::app {

namespace {

// The option's key is not stored here: it comes from choice through engine::timer_choice_text, the
// same call that gives the record's current timer, so the two can be matched as strings.
struct TimerOptionRow {
  engine::TimerChoice choice;
  const char* title;
  const char* effect;
};

constexpr TimerOptionRow k_timer_options[] = {
    {engine::TimerChoice::Default, dashboard_texts::timer_default_title, dashboard_texts::timer_default_effect},
    {engine::TimerChoice::OneMs, dashboard_texts::timer_1ms_title, dashboard_texts::timer_1ms_effect},
    {engine::TimerChoice::HalfMs, dashboard_texts::timer_half_ms_title, dashboard_texts::timer_half_ms_effect},
};

struct KnownAppRow {
  engine::AppKind kind;
  std::string_view label;
  std::string_view setting;
};

// The order here is the order of apps_known. A selected kind without a row would still appear in
// apps_selection but be absent from apps_known, so a new kind needs a row.
constexpr KnownAppRow k_known_apps[] = {
    {engine::AppKind::discord, "Discord", "hardware acceleration"},
    {engine::AppKind::chrome, "Google Chrome", "hardware acceleration"},
    {engine::AppKind::edge, "Microsoft Edge", "hardware acceleration"},
    {engine::AppKind::brave, "Brave", "hardware acceleration"},
    {engine::AppKind::firefox, "Mozilla Firefox", "hardware acceleration"},
    {engine::AppKind::steam, "Steam", "hardware acceleration in its web views"},
};

// Compares with ==, so T and U may differ: a list of std::string is searched for a
// std::string_view. Text must match exactly; "Timer" does not find "timer".
template <class T, class U>
bool contains(const std::vector<T>& list, const U& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::vector<DashboardTweak> group_tweak_rows(AppContext& context, std::string_view id) {
  const TweakKeySet switched_off = tweaks_off_for_group(id);
  std::vector<DashboardTweak> rows;
  for (const engine::TweakView& view : engine::group_tweaks(context.host, id)) {
    DashboardTweak row;
    row.title = view.title_fa;
    row.effect = view.note_fa;
    row.impact = engine::impact_text(view.impact);
    row.key = view.key;
    // A tweak without a key cannot be switched off, so it comes out on. The group's own switch
    // plays no part: a tweak can be on inside a group that is off.
    row.on = !(view.key && switched_off.contains(*view.key));
    row.available = view.available;
    row.note = view.reason;
    row.category = view.section;
    row.category_label = view.section_title;
    rows.push_back(std::move(row));
  }
  return rows;
}

// The groups the running boost holds on the machine, and its preset.
struct BoostHold {
  // Absent when no boost is active; groups is then empty too, so no row picks up a preset.
  std::optional<GroupPreset> preset;
  std::vector<engine::GroupId> groups;
};

BoostHold boost_hold(const engine::ProfileBook& book) {
  if (!book.active) return {};
  BoostHold hold;
  const std::string& game = book.active->game;
  const auto stored = book.profiles.find(game);
  // The active game may have no stored profile, or one with an empty name; both fall back to the
  // game id. The end() test must come first, since it guards the dereference.
  const bool named = stored != book.profiles.end() && !stored->second.name.empty();
  hold.preset = GroupPreset{game, named ? stored->second.name : game};
  hold.groups = engine::active_profile_groups(*book.active);
  // Adds what the boost session holds beyond the preset's own groups, skipping ids already listed.
  for (const engine::GroupId id : games::boost_held_groups()) {
    if (!contains(hold.groups, id)) hold.groups.push_back(id);
  }
  return hold;
}

// Settles the lock first, then the on state from it. For example, a timer group that needs no
// extra rights, has its preference on and is named in failed comes out locked, off and with the
// timer's own failure text; without the failure it is on and has no reason.
DashboardGroup build_group_row(AppContext& context, engine::GroupId id, bool elevated, const GroupPrefs& prefs,
                               const BoostHold& hold, const std::vector<std::string>& failed,
                               const std::vector<std::string>& recommended) {
  const std::string_view id_text = engine::group_id_text(id);
  DashboardGroup row;
  row.id = id_text;
  row.needs_admin = engine::group_needs_admin(id_text) && !elevated;
  const bool has_failed = contains(failed, id_text);
  row.locked = row.needs_admin || has_failed;
  // Missing rights win over a failure, so a group with both shows the administrator reason.
  if (row.needs_admin) {
    row.reason = dashboard_texts::needs_admin_reason;
  } else if (has_failed) {
    row.reason = id == engine::GroupId::timer ? dashboard_texts::timer_failed_reason
                                              : dashboard_texts::group_failed_reason;
  }
  // Set on locked rows too: such a row names the preset while on stays false.
  if (contains(hold.groups, id)) row.preset = hold.preset;
  // Reads locked and preset, so it must come after both. A held group shows on even when its
  // stored switch is off.
  row.on = !row.locked && (prefs[id] || row.preset.has_value());
  row.recommended = contains(recommended, id_text);
  row.tweaks = group_tweak_rows(context, id_text);
  return row;
}

// A battery counts as a fact only when present: a profile holding nothing else is known with a
// battery and unknown without one.
bool profile_unknown(const engine::DeviceProfile& profile) {
  return !profile.cpu && !profile.ram_mb && !profile.has_battery && profile.gpus.empty() && profile.disks.empty() &&
         !profile.windows;
}

std::vector<DashboardPowerPlan> power_plan_rows(AppContext& context) {
  // A failed read becomes "", which equals no real scheme GUID, so no plan is marked active.
  const std::string active = context.host.active_power_scheme().value_or("");
  std::vector<DashboardPowerPlan> rows;
  for (const engine::PowerScheme& scheme : engine::power_plans(context.host)) {
    rows.push_back({scheme.guid, scheme.name, scheme.guid == active, engine::is_own_power_plan(scheme.name)});
  }
  // Stable, so the other plans keep their listed order: A, B (active), C becomes B, A, C. With no
  // active plan nothing moves.
  std::stable_partition(rows.begin(), rows.end(), [](const DashboardPowerPlan& row) { return row.active; });
  return rows;
}

// Only an absent text becomes null; a present but empty one stays "".
json::Json optional_text(const std::optional<std::string>& text) {
  return text ? json::Json(*text) : json::Json(nullptr);
}

// Starts from an explicit array so that an empty list is written as [] and not as null.
json::Json string_list(const std::vector<std::string>& texts) {
  json::Json list = json::Json::array();
  for (const std::string& text : texts) list.push_back(text);
  return list;
}

}  // namespace

Result<DashboardStatus> build_dashboard_status(AppContext& context, const std::vector<std::string>& failed) {
  // Has to come before the preference loads below, which give this function no error to pass on:
  // an unreadable file would otherwise pass for default settings.
  if (Status readable = engine::state_files_readable(k_dashboard_files); !readable) return Error{readable.error()};
  // Comes before both uses of engine::app_selection() below, the selection list and the selected
  // flags.
  if (Status settled = settle_apps_selection(); !settled) return Error{settled.error()};
  const Result<engine::ProfileBook> book = engine::read_profile_book();
  if (!book) return Error{book.error()};
  DashboardStatus status;
  status.elevated = context.host.is_elevated();
  const GroupPrefs prefs = load_group_prefs();
  const BoostHold hold = boost_hold(*book);
  // One profile feeds the recommended ids, summary lines, recommendations and unknown flag, so
  // these parts of the record agree.
  const engine::DeviceProfile& profile = context.device_profile();
  const std::vector<std::string> recommended = engine::recommended_groups(profile);

  for (engine::GroupId id : engine::k_all_groups) {
    status.groups.push_back(build_group_row(context, id, status.elevated, prefs, hold, failed, recommended));
  }

  status.system.lines = engine::hardware_summary_lines(profile);
  status.system.recommendations = engine::device_recommendations(profile);
  status.system.recommended_groups = recommended;
  status.system.unknown = profile_unknown(profile);

  const auto timer_pref = load_timer_pref();
  // Without a usable stored choice the default is reported, so timer holds a choice's text in
  // either case.
  status.timer = engine::timer_choice_text(timer_pref ? timer_pref->record.choice : k_default_timer_choice);
  for (const TimerOptionRow& option : k_timer_options) {
    status.timer_options.push_back({std::string(engine::timer_choice_text(option.choice)), option.title, option.effect});
  }

  for (engine::AppKind kind : engine::app_selection()) {
    status.apps_selection.emplace_back(engine::app_kind_id(kind));
  }
  const std::vector<engine::AppKind> installed = engine::installed_apps(context.host);
  for (const KnownAppRow& app : k_known_apps) {
    status.apps_known.push_back({std::string(engine::app_kind_id(app.kind)), std::string(app.label),
                                 std::string(app.setting), contains(installed, app.kind),
                                 contains(engine::app_selection(), app.kind)});
  }

  status.power_plans = power_plan_rows(context);
  // Taken from the host and not from the rows, so the GUID is reported even if no listed plan
  // matches it.
  status.power_plan = context.host.active_power_scheme().value_or("");
  return status;
}

// Keys are written in the order they are assigned and the tests compare that order, so moving an
// assignment changes the output.
json::Json dashboard_status_json(const DashboardStatus& status) {
  json::Json groups = json::Json::array();
  for (const DashboardGroup& group : status.groups) {
    json::Json tweaks = json::Json::array();
    for (const DashboardTweak& tweak : group.tweaks) {
      json::Json row = json::Json::object();
      row["title"] = tweak.title;
      row["effect"] = tweak.effect;
      row["impact"] = tweak.impact;
      row["key"] = optional_text(tweak.key);
      row["on"] = tweak.on;
      row["available"] = tweak.available;
      row["note"] = optional_text(tweak.note);
      row["category"] = tweak.category;
      row["category_label"] = tweak.category_label;
      tweaks.push_back(std::move(row));
    }
    json::Json row = json::Json::object();
    row["id"] = group.id;
    row["on"] = group.on;
    row["locked"] = group.locked;
    row["needs_admin"] = group.needs_admin;
    row["reason"] = optional_text(group.reason);
    row["tweaks"] = std::move(tweaks);
    row["recommended"] = group.recommended;
    row["preset"] = group.preset ? json::Json{{"game", group.preset->game}, {"name", group.preset->name}}
                                 : json::Json(nullptr);
    groups.push_back(std::move(row));
  }

  json::Json lines = json::Json::array();
  for (const engine::SummaryLine& line : status.system.lines) {
    json::Json row = json::Json::object();
    row["label"] = line.label;
    row["value"] = line.value;
    lines.push_back(std::move(row));
  }
  json::Json recommendations = json::Json::array();
  for (const engine::DeviceRecommendation& recommendation : status.system.recommendations) {
    json::Json row = json::Json::object();
    row["id"] = recommendation.id;
    row["group"] = recommendation.group;
    row["title"] = recommendation.title;
    row["reason"] = recommendation.reason;
    row["recommended"] = recommendation.recommended;
    recommendations.push_back(std::move(row));
  }
  json::Json system = json::Json::object();
  system["lines"] = std::move(lines);
  system["recommendations"] = std::move(recommendations);
  // Camel case, unlike the snake_case keys elsewhere in the document; the tests expect this exact
  // spelling.
  system["recommendedGroups"] = string_list(status.system.recommended_groups);
  system["unknown"] = status.system.unknown;

  json::Json timer_options = json::Json::array();
  for (const TimerOption& option : status.timer_options) {
    json::Json row = json::Json::object();
    row["key"] = option.key;
    row["title"] = option.title;
    row["effect"] = option.effect;
    timer_options.push_back(std::move(row));
  }

  json::Json apps_known = json::Json::array();
  for (const KnownApp& app : status.apps_known) {
    json::Json row = json::Json::object();
    row["id"] = app.id;
    row["label"] = app.label;
    row["setting"] = app.setting;
    row["installed"] = app.installed;
    row["selected"] = app.selected;
    apps_known.push_back(std::move(row));
  }

  json::Json power_plans = json::Json::array();
  for (const DashboardPowerPlan& plan : status.power_plans) {
    json::Json row = json::Json::object();
    row["guid"] = plan.guid;
    row["name"] = plan.name;
    row["active"] = plan.active;
    row["own"] = plan.own;
    power_plans.push_back(std::move(row));
  }

  json::Json document = json::Json::object();
  document["elevated"] = status.elevated;
  document["groups"] = std::move(groups);
  document["system"] = std::move(system);
  // build_dashboard_status leaves this unset, so it is null unless a caller fills it in before
  // converting the record.
  document["restore_warning"] = optional_text(status.restore_warning);
  document["timer"] = status.timer;
  document["timer_options"] = std::move(timer_options);
  document["apps_selection"] = string_list(status.apps_selection);
  document["apps_known"] = std::move(apps_known);
  document["power_plans"] = std::move(power_plans);
  document["power_plan"] = status.power_plan;
  return document;
}

}  // namespace tarvex::app
