#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/src/app_context.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "engine/tweaks/groups/group_id.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::app {

// The state files switching groups reads: the switches, the timer choice,
// the apps selection, the power plan chosen, the tweaks switched off, the
// snapshot store and the pause record (a services capture reads it). What
// switches reads them first.
inline constexpr engine::StateFile k_switch_files[] = {
    engine::StateFile::group_prefs,     engine::StateFile::timer_pref, engine::StateFile::apps_pref,
    engine::StateFile::power_plan_pref, engine::StateFile::tweaks_off, engine::StateFile::snapshot_store,
    engine::StateFile::pause_record};

// The group ids whose apply failed in one operation, in the order tried.
using FailureList = std::vector<std::string>;

// Applies one group now: islc purges the memory lists when the memory test
// asks for it, timer requests the stored choice, every other group goes
// through the snapshot engine without its switched-off tweaks; apps fails,
// touching nothing, while its selection cannot be read.
bool apply_group_now(AppContext& context, engine::GroupId id);

// apply_group_now, answering why it failed: the snapshot store's error when
// it could not record the group's previous values (nothing was then
// written), the read error of an apps selection that cannot be read, or
// "{id} was not applied" for a timer or purge that failed.
Status apply_group_recorded(AppContext& context, engine::GroupId id);

// Switches each group on (in list order) or off (last listed first) and
// records each flag in `prefs` (the caller saves): a group that fails to
// apply keeps its flag and is answered; switching off always succeeds.
FailureList set_groups(AppContext& context, GroupPrefs& prefs, const std::vector<engine::GroupId>& ids, bool on);

// set_groups under the group-switch lock, with the flags written into
// prefs.json (under its lock, so that concurrent switches of other groups are
// all kept) before the machine changes. When prefs.json cannot be read or
// written, every group of the operation is answered as failed and nothing
// changes. A switch-off wins over the running game boost: the groups leave
// its preset's groups in game-profiles.json (the stored preset stays) before
// they are reverted, and a preset left holding nothing ends as the user's
// stop. A group that then fails to switch on, whose leaving the book cannot
// record, or whose revert the snapshot store cannot record (the revert then
// changes nothing), is answered and gets its flag back, owed when prefs.json
// cannot take it (give_back_group_flags).
FailureList set_groups_saved(AppContext& context, const std::vector<engine::GroupId>& ids, bool on);

// The state step of group_set: one group through set_groups_saved.
FailureList set_group(AppContext& context, engine::GroupId id, bool on);

// The groups usable now, in table order: all when elevated, else those that
// need no administrator rights.
std::vector<engine::GroupId> applicable_groups(bool elevated);

// The group ids the texts name exactly, each once, first occurrence kept.
std::vector<engine::GroupId> group_kind(const std::vector<std::string>& texts);

// Writes the flags prefs.json owes first. Reverts every group that prefs.json
// has off and the active game preset does not hold (last first), then
// applies the others, leaving alone the
// groups a running boost holds. Saves nothing but, once a run, the end of a
// preset the last run took off the machine (engine::settle_last_run_end). A state file it decides by
// that cannot be read (one of k_switch_files, or the book) changes nothing:
// what it holds is unknown.
void reconcile_groups(AppContext& context);

// Makes the day's restore point when elevated and none was made today;
// answers the Persian warning when the point could not be made. The point
// is made through the context's blocking runner.
std::optional<std::string> ensure_daily_restore_point(AppContext& context);

}  // namespace tarvex::app
