#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/src/app_context.hpp"
#include "apps/desktop/src/dashboard/dashboard_status.hpp"
#include "engine/common/result.hpp"

// The dashboard's switching and tuning commands. Each answers the dashboard
// record built after its change, or an error text; none throws. A state file
// that the change or the record decides by and that cannot be read is
// answered as the error, before anything changes.
namespace tarvex::app {

// Switches every usable group on or off; on also makes the day's restore
// point first, its warning in the answer's restore_warning.
Result<DashboardStatus> boost_set(AppContext& context, bool on);

// Switches one group; a text that names no group changes nothing.
Result<DashboardStatus> group_set(AppContext& context, std::string_view id, bool on);

// Switches one tweak of a group off or on again and re-applies the group
// when it is on. "unknown group: {}", or the write error of tweaks-off.json.
Result<DashboardStatus> tweak_set(AppContext& context, std::string_view group, std::string_view key, bool on);

// Stores the timer choice and requests it when the timer group is on.
// "unknown timer choice: {}", or the write error of timer.json.
Result<DashboardStatus> timer_set(AppContext& context, std::string_view choice);

// Stores the chosen power scheme and makes it active when the power group is
// on and the process is elevated. "not a power plan GUID: {}" (the text
// trimmed), or the write error of power-plan.json.
Result<DashboardStatus> power_plan_set(AppContext& context, std::string_view guid);

// Stores the apps selection (texts that name no app dropped), sets it in
// memory and re-applies the apps group when it is on. The write error of apps.json.
Result<DashboardStatus> apps_select(AppContext& context, const std::vector<std::string>& selected);

// Trims Unicode white space from both ends of a UTF-8 text.
std::string_view trim_unicode_space(std::string_view text);

// For tests: runs on the command's thread where timer_set has read the timer
// group's switch on and power_plan_set has found the power group in force,
// each right before it changes the machine by what it read; nothing to stop.
void set_decision_point_hook(std::function<void()> hook);

}  // namespace tarvex::app
