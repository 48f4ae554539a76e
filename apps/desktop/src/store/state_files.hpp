#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/tweaks/groups/group_id.hpp"
#include "engine/tweaks/groups/timer_resolution.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"

namespace tarvex::app {

// A record read from a state file with the file's last-write time in Unix
// seconds (nothing when the file system gives none).
template <class Record>
struct Stamped {
  Record record;
  std::optional<std::int64_t> file_time;
};

// prefs.json: which tweak groups the user switched on, one flag per group.
struct GroupPrefs {
  std::array<bool, engine::k_group_count> on{};

  bool& operator[](engine::GroupId id) { return on[static_cast<std::size_t>(id)]; }
  bool operator[](engine::GroupId id) const { return on[static_cast<std::size_t>(id)]; }
  friend bool operator==(const GroupPrefs&, const GroupPrefs&) = default;
};

// The timer choice in force when timer.json is missing or unreadable.
inline constexpr engine::TimerChoice k_default_timer_choice = engine::TimerChoice::HalfMs;

// timer.json.
struct TimerPref {
  engine::TimerChoice choice = k_default_timer_choice;
  friend bool operator==(const TimerPref&, const TimerPref&) = default;
};

// apps.json: ids of the applications whose hardware acceleration is turned off.
struct AppsPref {
  std::vector<std::string> selected;
  friend bool operator==(const AppsPref&, const AppsPref&) = default;
};

// auto.json: game auto-boost armed.
struct AutoBoost {
  bool on = false;
  friend bool operator==(const AutoBoost&, const AutoBoost&) = default;
};

// power-plan.json: the GUID text of the power scheme chosen last.
struct PowerPlanPref {
  std::string guid;
  friend bool operator==(const PowerPlanPref&, const PowerPlanPref&) = default;
};

// Paths in the data folder; none touches the disk.
std::filesystem::path group_prefs_path();
std::filesystem::path timer_pref_path();
std::filesystem::path apps_pref_path();
std::filesystem::path auto_boost_path();
std::filesystem::path restore_day_path();
std::filesystem::path power_plan_pref_path();
std::filesystem::path startup_path();

// Loaders read the file afresh and never fail: a missing or malformed file
// (byte-order mark, trailing text, a field missing, repeated or of the wrong
// type), or one that cannot be read, gives nothing or the record's default.
// prefs.json's loads answer the flags owed to it (give_back_group_flags)
// over its own.
GroupPrefs load_group_prefs();                             // all off by default
std::optional<Stamped<TimerPref>> load_timer_pref();       // callers default to 0.5ms
std::optional<Stamped<AppsPref>> load_apps_pref();
std::optional<Stamped<AutoBoost>> load_auto_boost();       // nothing reads as off
std::optional<Stamped<PowerPlanPref>> load_power_plan_pref();
std::optional<std::uint64_t> load_restore_day();
bool load_startup();                                       // an absent field reads as false

// prefs.json as a change finds it. With ReadFailed the value is only the
// defaults while the file may well record switches that are on: nothing may
// act on it.
engine::StateFileRead<GroupPrefs> load_group_prefs_for_change();

// apps.json as found: with ReadFailed the selection it records is unknown.
engine::StateFileRead<AppsPref> load_apps_pref_found();

// Savers write the whole file through the atomic writer and answer its error
// unchanged; the file keeps its old content on failure. A file that cannot be
// read is never written over: the save answers the read's error, which names
// the file. A malformed file is replaced.
Status save_group_prefs(const GroupPrefs& prefs);
Status save_timer_pref(engine::TimerChoice choice);
Status save_apps_pref(const std::vector<std::string>& selected);
Status save_auto_boost(bool on);
Status save_restore_day(std::uint64_t day);
Status save_power_plan_pref(std::string_view guid);
Status save_startup(bool autostart);

// Loads prefs.json, hands it to `change` and, when `change` answers true,
// saves it, all under the file's lock so a concurrent change is not lost.
// Answers whether the file was written, or the read or write error: a
// prefs.json that cannot be read is left as it is and `change` is not called.
// `change` must not take another lock (see StateFileLock). Flags owed to the
// file are saved with the change, or alone when `change` answers false.
Result<bool> update_group_prefs(const std::function<bool(GroupPrefs&)>& change);

// Writes the flags into prefs.json. One the file cannot take (a scanner
// opening it just after the last write) is owed: every load of prefs.json
// answers it over the file's own and the next save of the file writes it,
// so no screen shows, and no step decides by, a flag the machine does not
// hold. Answers the save's error.
Status give_back_group_flags(const std::vector<std::pair<engine::GroupId, bool>>& flags);

// Writes the flags owed to prefs.json, when there are any; the save's error.
Status settle_group_prefs();

// Flags a give-back could not write, with the prefs.json they are owed to.
struct OwedGroupFlags {
  std::filesystem::path file;
  std::array<std::optional<bool>, engine::k_group_count> flags{};
};

// For tests: the flags owed, to keep across a dry run of a step and put
// back, or to forget as a new process does.
std::optional<OwedGroupFlags> owed_group_flags();
void set_owed_group_flags(std::optional<OwedGroupFlags> owed);

// The flag named exactly by the group id text; false for any other text.
bool group_pref_get(const GroupPrefs& prefs, std::string_view group);
// Sets the flag named exactly by the id; any other text changes nothing.
void group_pref_set(GroupPrefs& prefs, std::string_view group, bool on);

}  // namespace tarvex::app
