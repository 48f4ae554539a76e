/*
 * Reads and writes the app's small JSON state files, with strict readers on one side and
 * whole-file savers on the other. A loader passes a path and a reader to state_document; a reader
 * that answers nothing makes the file count as malformed. A saver builds its document in a
 * callback that runs before state_document takes the file's lock. prefs.json goes further: flags
 * that could not be written back wait in g_owed_flags, are laid over its loads and are dropped
 * after a successful save. Code that needs both locks takes the file's first, then g_owed_lock.
 */
#include "apps/desktop/src/store/state_files.hpp"

#include <mutex>

#include "apps/desktop/src/store/state_document.hpp"
#include "engine/tweaks/groups/power.hpp"

namespace tarvex::app {
namespace {

using json::Json;
using json::ObjectReader;
using json::Value;

std::optional<GroupPrefs> read_group_prefs(const Value& root) {
  ObjectReader reader(root);
  GroupPrefs prefs;
  // Each group's flag is required, so a file that lacks even one is refused whole, and
  // load_group_prefs then starts from all flags off instead of a partly read record.
  for (const engine::GroupId id : engine::k_all_groups) reader.required(engine::group_id_text(id), prefs[id]);
  if (!reader.ok()) return std::nullopt;
  return prefs;
}

std::optional<TimerPref> read_timer_pref(const Value& root) {
  ObjectReader reader(root);
  std::string text;
  reader.required("choice", text);
  if (!reader.ok()) return std::nullopt;
  // The text must also be a known choice: "2ms" is a valid string, yet the record is refused and
  // the caller falls back to its default.
  const auto choice = engine::parse_timer_choice(text);
  if (!choice) return std::nullopt;
  return TimerPref{*choice};
}

std::optional<AppsPref> read_apps_pref(const Value& root) {
  ObjectReader reader(root);
  AppsPref pref;
  reader.required("selected", pref.selected);
  if (!reader.ok()) return std::nullopt;
  return pref;
}

std::optional<AutoBoost> read_auto_boost(const Value& root) {
  ObjectReader reader(root);
  AutoBoost record;
  reader.required("on", record.on);
  if (!reader.ok()) return std::nullopt;
  return record;
}

std::optional<PowerPlanPref> read_power_plan_pref(const Value& root) {
  std::optional<std::string> guid = engine::read_power_plan_choice(root);
  // Tests presence, not emptiness: an empty GUID text is a record too.
  if (!guid) return std::nullopt;
  return PowerPlanPref{std::move(*guid)};
}

std::optional<std::uint64_t> read_restore_day(const Value& root) {
  ObjectReader reader(root);
  std::uint64_t day = 0;
  reader.required("day", day);
  if (!reader.ok()) return std::nullopt;
  return day;
}

std::mutex g_owed_lock;  // guards g_owed_flags; a leaf, also taken inside prefs.json's lock
std::optional<OwedGroupFlags> g_owed_flags;

// The flags owed to `file`, laid over what it holds.
void apply_owed_flags(const std::filesystem::path& file, GroupPrefs& prefs) {
  const std::lock_guard guard(g_owed_lock);
  // Owed flags belong to one path. If the data folder now lies elsewhere, the prefs.json there
  // must not take on flags meant for another.
  if (!g_owed_flags || g_owed_flags->file != file) return;
  for (const engine::GroupId id : engine::k_all_groups) {
    // An empty entry means nothing is owed for that group and the file's own flag stays; an owed
    // false does replace a true.
    if (const std::optional<bool> flag = g_owed_flags->flags[static_cast<std::size_t>(id)]) prefs[id] = *flag;
  }
}

bool any_flags_owed() {
  const std::lock_guard guard(g_owed_lock);
  return g_owed_flags.has_value();
}

bool flags_owed_to(const std::filesystem::path& file) {
  const std::lock_guard guard(g_owed_lock);
  return g_owed_flags && g_owed_flags->file == file;
}

void owe_flags(const std::filesystem::path& file, const std::vector<std::pair<engine::GroupId, bool>>& flags) {
  const std::lock_guard guard(g_owed_lock);
  // One path at a time can be owed flags: owing to another drops the earlier ones. For the same
  // path they add up and the later one wins: timer=true, then timer=false with islc=true, leaves
  // timer=false and islc=true owed.
  if (!g_owed_flags || g_owed_flags->file != file) g_owed_flags = OwedGroupFlags{file, {}};
  for (const auto& [id, on] : flags) g_owed_flags->flags[static_cast<std::size_t>(id)] = on;
}

void forget_owed_flags(const std::filesystem::path& file) {
  const std::lock_guard guard(g_owed_lock);
  if (g_owed_flags && g_owed_flags->file == file) g_owed_flags.reset();
}

// prefs.json as found, the owed flags laid over a file that was read.
engine::StateFileRead<GroupPrefs> read_group_prefs_file(const std::filesystem::path& file) {
  engine::StateFileRead<GroupPrefs> read = state_document::load_for_change(file, read_group_prefs);
  // After ReadFailed the value is mere defaults, and owed flags laid over them would make it look
  // like a real record. A missing or malformed file does get them.
  if (read.state != engine::StateFileState::ReadFailed) apply_owed_flags(file, read.value);
  return read;
}

// The one field with a default of its own: an absent `autostart` is false.
std::optional<bool> read_startup(const Value& root) {
  ObjectReader reader(root);
  const Value* member = reader.find("autostart");
  // Asked before the null test, so a refused document answers nothing instead of the absent
  // field's false. load_startup turns both into false.
  if (!reader.ok()) return std::nullopt;
  if (!member) return false;
  return json::as_bool(*member);
}

}  // namespace

std::filesystem::path group_prefs_path() { return engine::state_file_path(StateFile::group_prefs); }
std::filesystem::path timer_pref_path() { return engine::state_file_path(StateFile::timer_pref); }
std::filesystem::path apps_pref_path() { return engine::state_file_path(StateFile::apps_pref); }
std::filesystem::path auto_boost_path() { return engine::state_file_path(StateFile::auto_boost); }
std::filesystem::path restore_day_path() { return engine::state_file_path(StateFile::restore_day); }
std::filesystem::path power_plan_pref_path() { return engine::state_file_path(StateFile::power_plan_pref); }
std::filesystem::path startup_path() { return engine::state_file_path(StateFile::startup); }

GroupPrefs load_group_prefs() {
  const std::filesystem::path file = group_prefs_path();
  GroupPrefs prefs = state_document::load(file, read_group_prefs).value_or(GroupPrefs{});
  // Unlike read_group_prefs_file, this lays the owed flags even over the defaults used for a file
  // that could not be read.
  apply_owed_flags(file, prefs);
  return prefs;
}

engine::StateFileRead<GroupPrefs> load_group_prefs_for_change() { return read_group_prefs_file(group_prefs_path()); }

std::optional<Stamped<TimerPref>> load_timer_pref() {
  return state_document::load_stamped(timer_pref_path(), read_timer_pref);
}

std::optional<Stamped<AppsPref>> load_apps_pref() {
  return state_document::load_stamped(apps_pref_path(), read_apps_pref);
}

engine::StateFileRead<AppsPref> load_apps_pref_found() {
  return state_document::load_for_change(apps_pref_path(), read_apps_pref);
}

std::optional<Stamped<AutoBoost>> load_auto_boost() {
  return state_document::load_stamped(auto_boost_path(), read_auto_boost);
}

std::optional<Stamped<PowerPlanPref>> load_power_plan_pref() {
  return state_document::load_stamped(power_plan_pref_path(), read_power_plan_pref);
}

std::optional<std::uint64_t> load_restore_day() { return state_document::load(restore_day_path(), read_restore_day); }

bool load_startup() { return state_document::load(startup_path(), read_startup).value_or(false); }

Status save_group_prefs(const GroupPrefs& prefs) {
  // Held across both the write and the forgetting. Otherwise a give-back failing between the two
  // could owe newer flags, and forget_owed_flags would throw them away unwritten.
  StateFileLock lock(StateFile::group_prefs);
  const std::filesystem::path file = group_prefs_path();
  Status saved = state_document::save(StateFile::group_prefs, file, "prefs json", [&] {
    Json document = Json::object();
    for (const engine::GroupId id : engine::k_all_groups) document[std::string(engine::group_id_text(id))] = prefs[id];
    return document;
  });
  // The file holds a whole record now: nothing is owed to it any more.
  if (saved) forget_owed_flags(file);
  return saved;
}

Status save_timer_pref(engine::TimerChoice choice) {
  return state_document::save(StateFile::timer_pref, timer_pref_path(), "timer json", [&] {
    Json document = Json::object();
    document["choice"] = std::string(engine::timer_choice_text(choice));
    return document;
  });
}

Status save_apps_pref(const std::vector<std::string>& selected) {
  return state_document::save(StateFile::apps_pref, apps_pref_path(), "apps json", [&] {
    Json document = Json::object();
    // Set before the loop so that an empty selection still writes the member, as [];
    // read_apps_pref refuses a file without it.
    document["selected"] = Json::array();
    for (const std::string& id : selected) document["selected"].push_back(id);
    return document;
  });
}

Status save_auto_boost(bool on) {
  return state_document::save(StateFile::auto_boost, auto_boost_path(), "auto json", [&] {
    Json document = Json::object();
    document["on"] = on;
    return document;
  });
}

Status save_restore_day(std::uint64_t day) {
  return state_document::save(StateFile::restore_day, restore_day_path(), "restore json", [&] {
    Json document = Json::object();
    document["day"] = day;
    return document;
  });
}

Status save_power_plan_pref(std::string_view guid) {
  return state_document::save(StateFile::power_plan_pref, power_plan_pref_path(), "power plan json", [&] {
    Json document = Json::object();
    document["guid"] = std::string(guid);
    return document;
  });
}

Status save_startup(bool autostart) {
  return state_document::save(StateFile::startup, startup_path(), "startup json", [&] {
    Json document = Json::object();
    document["autostart"] = autostart;
    return document;
  });
}

Result<bool> update_group_prefs(const std::function<bool(GroupPrefs&)>& change) {
  StateFileLock lock(StateFile::group_prefs);
  const std::filesystem::path file = group_prefs_path();
  // Only ReadFailed stops the change. With a missing or malformed file it is made to the record
  // the read left, owed flags included, and a whole new file is saved.
  engine::StateFileRead<GroupPrefs> read = read_group_prefs_file(file);
  // The flags it holds are unknown: a change made to the defaults would
  // drop them.
  if (read.state == engine::StateFileState::ReadFailed) return Error{read.error};
  // Flags owed to the file are written with any change, or alone.
  if (!change(read.value) && !flags_owed_to(file)) return false;
  // The lock is re-entrant, so the save inside it takes it again.
  const Status saved = save_group_prefs(read.value);
  if (!saved) return Error{saved.error()};
  return true;
}

Status give_back_group_flags(const std::vector<std::pair<engine::GroupId, bool>>& flags) {
  // Keeps the failed write and the owing in one step. Without it another thread could save newer
  // flags in between, and the ones owed afterwards would be laid over them.
  StateFileLock lock(StateFile::group_prefs);
  const Result<bool> given_back = update_group_prefs([&](GroupPrefs& prefs) {
    for (const auto& [id, on] : flags) prefs[id] = on;
    // True even when the file already holds these flags, so success means they were written and no
    // older owed flag is left.
    return true;
  });
  if (given_back) return {};
  owe_flags(group_prefs_path(), flags);
  return Error{given_back.error()};
}

std::optional<OwedGroupFlags> owed_group_flags() {
  const std::lock_guard guard(g_owed_lock);
  return g_owed_flags;
}

void set_owed_group_flags(std::optional<OwedGroupFlags> owed) {
  const std::lock_guard guard(g_owed_lock);
  g_owed_flags = std::move(owed);
}

Status settle_group_prefs() {
  if (!any_flags_owed()) return {};
  // The change does nothing, so update_group_prefs writes only if flags are owed to the current
  // path. Flags owed to another path give false, which counts as success here and leaves them
  // owed.
  const Result<bool> settled = update_group_prefs([](GroupPrefs&) { return false; });
  if (!settled) return Error{settled.error()};
  return {};
}

bool group_pref_get(const GroupPrefs& prefs, std::string_view group) {
  const auto id = engine::parse_group_id(group);
  return id ? prefs[*id] : false;
}

void group_pref_set(GroupPrefs& prefs, std::string_view group, bool on) {
  if (const auto id = engine::parse_group_id(group)) prefs[*id] = on;
}

}  // namespace tarvex::app
