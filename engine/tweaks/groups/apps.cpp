/*
 * Turns hardware acceleration off in six desktop applications and puts the earlier settings back.
 * There are three mechanisms: a boolean in a JSON settings file, lines in the user.js of Firefox
 * profiles, and two Steam registry values. apps_capture records the present state and has to run
 * before apps_apply, which records nothing itself; apps_restore works from the stored records and
 * hands back those it could not finish. A process-wide selection limits capture and apply, while
 * restore covers whatever was stored.
 */
#include "engine/tweaks/groups/apps.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/common/diagnostics.hpp"
#include "engine/common/environment.hpp"
#include "engine/common/utf8.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/common/whole_file.hpp"
#include "engine/tweaks/groups/app_settings_json.hpp"
#include "engine/tweaks/groups/group_texts.hpp"
#include "engine/tweaks/host/data_folder.hpp"

namespace tarvex::engine {
namespace {

namespace fs = std::filesystem;
namespace apps_texts = group_texts::apps;

// Sets the order of the default selection and of installed_apps. A kind left out of this list
// could not be parsed from its id either.
constexpr std::array<AppKind, k_app_kind_count> k_all_apps = {
    AppKind::discord, AppKind::chrome, AppKind::edge, AppKind::brave, AppKind::firefox, AppKind::steam,
};

// Where a JSON-configured application keeps its setting.
struct JsonSetting {
  AppKind kind;
  const char* variable;
  std::array<const char*, 5> pieces;  // below the variable's folder; null-ended
  // The browser rows fill both places and leave no null, so a reader also has to stop at the end
  // of the array.
  std::array<const char*, 2> keys;    // null-ended
};

// A row here also decides how a kind is handled: capture and apply take the JSON way for kinds
// found in this table and treat the others as Firefox or Steam.
constexpr std::array<JsonSetting, 4> k_json_settings = {{
    {AppKind::discord, "APPDATA", {"discord", "settings.json", nullptr}, {"enableHardwareAcceleration", nullptr}},
    {AppKind::chrome, "LOCALAPPDATA", {"Google", "Chrome", "User Data", "Local State", nullptr},
     {"hardware_acceleration_mode", "enabled"}},
    {AppKind::edge, "LOCALAPPDATA", {"Microsoft", "Edge", "User Data", "Local State", nullptr},
     {"hardware_acceleration_mode", "enabled"}},
    {AppKind::brave, "LOCALAPPDATA", {"BraveSoftware", "Brave-Browser", "User Data", "Local State", nullptr},
     {"hardware_acceleration_mode", "enabled"}},
}};

constexpr std::string_view k_steam_key = "Software\\Valve\\Steam";
// Both are written as DWORD 0 by apps_apply, and they are the only names apps_may_restore accepts
// under the Steam key.
constexpr std::array<std::string_view, 2> k_steam_values = {"H264HWAccel", "GPUAccelWebViewsV3"};

// Restoring looks for whole lines equal to these two, so a changed wording would leave lines
// written with the old one in users' files.
constexpr std::string_view k_marker_line = "// Added by Tarvex to turn hardware acceleration off.";
constexpr std::string_view k_pref_line = "user_pref(\"layers.acceleration.disabled\", true);";

// Holds three cases: no list means all applications, a list means exactly those (an empty one
// means none), and `unknown` means no application is touched until the selection is settled.
struct SelectionState {
  std::mutex selection_lock;  // guards `kinds` and `unknown`, held only to copy them
  std::optional<std::vector<AppKind>> kinds;
  bool unknown = false;
};

SelectionState& selection_state() {
  // Built on first use, which C++ makes thread-safe, and shared by the whole process.
  static SelectionState state;
  return state;
}

// The pointer leads into the constant table and stays valid; null for Firefox and Steam, which
// have no row.
const JsonSetting* json_setting(AppKind kind) {
  for (const JsonSetting& row : k_json_settings) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

std::optional<fs::path> env_folder(const char* variable) {
  const std::optional<std::string> value = environment_variable(variable);
  // An empty variable counts as unset, since the pieces appended to it would otherwise form a path
  // relative to the current folder.
  if (!value || value->empty()) return std::nullopt;
  return path_from_utf8(*value);
}

// Builds the path the same way for capture, apply and the check in apps_may_restore, which
// compares it with the stored text character by character.
std::optional<std::string> settings_path(const JsonSetting& row) {
  std::optional<fs::path> path = env_folder(row.variable);
  if (!path) return std::nullopt;
  for (const char* piece : row.pieces) {
    if (piece == nullptr) break;
    *path /= piece;
  }
  return path_to_utf8(*path);
}

std::vector<std::string> setting_keys(const JsonSetting& row) {
  std::vector<std::string> keys;
  for (const char* key : row.keys) {
    if (key != nullptr) keys.emplace_back(key);
  }
  return keys;
}

// Names the folder without checking that it exists; nothing just when APPDATA is unset or empty.
std::optional<fs::path> firefox_profiles_folder() {
  std::optional<fs::path> path = env_folder("APPDATA");
  if (path) *path = *path / "Mozilla" / "Firefox" / "Profiles";
  return path;
}

// A file's text, or why there is none: only a missing file counts as absent;
// any other failure leaves the file out of every change.
struct FileText {
  enum class State { Read, Missing, Unreadable } state = State::Unreadable;
  std::string text;
};

FileText read_text(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // Asked before looking at ec, because a missing file may set ec as well and would then pass for
  // unreadable.
  if (status.type() == fs::file_type::not_found) return {FileText::State::Missing, {}};
  // Folders and other special files end up here too; the empty braces give the default state,
  // Unreadable.
  if (ec || status.type() != fs::file_type::regular) return {};
  // The size limit keeps a huge file from being loaded; such a failure is logged, and the file is
  // left out.
  Result<std::string> bytes = read_file_bytes(path, k_max_app_settings_bytes);
  if (!bytes) {
    diagnostic_line("apps: " + sanitize_utf8(path_to_utf8(path)) + " is left alone: " + bytes.error());
    return {};
  }
  return {FileText::State::Read, std::move(bytes).value()};
}

// An error while checking counts as absent, as the error code is not looked at.
bool path_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Also strips the carriage return, so a line ending in CRLF still equals the marker or preference
// text.
std::string_view trimmed(std::string_view line) {
  constexpr std::string_view space = " \t\r\n\v\f";
  const std::size_t first = line.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(space) - first + 1);
}

// Calls `each` with every line of the text, its line feed included.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    // A last line without a line feed is passed on too, so the pieces joined together give the
    // text back unchanged.
    const std::size_t length = feed == std::string_view::npos ? text.size() : feed + 1;
    each(text.substr(0, length));
    text.remove_prefix(length);
  }
}

// The whole trimmed line has to match: the preference inside a comment or with other spacing does
// not count.
bool holds_pref_line(std::string_view text) {
  bool found = false;
  for_each_line(text, [&](std::string_view line) { found = found || trimmed(line) == k_pref_line; });
  return found;
}

bool only_white_space(std::string_view text) { return trimmed(text).empty(); }

bool write_file(const std::string& path, std::string_view bytes) { return write_atomic(path_from_utf8(path), bytes).ok(); }

// Records nothing when the file is missing, unreadable or not valid JSON, so a restore never deals
// with a file whose old state was not known.
void capture_json(const JsonSetting& row, AppSnapshot& app) {
  const std::optional<std::string> path = settings_path(row);
  if (!path) return;
  const FileText file = read_text(path_from_utf8(*path));
  if (file.state != FileText::State::Read) return;
  const std::vector<std::string> keys = setting_keys(row);
  const std::optional<std::optional<bool>> previous = json_bool_at(file.text, keys);
  if (!previous) return;
  // Recorded even when the member held no boolean; the empty previous value then tells the restore
  // to remove the member.
  app.settings.push_back(SettingSnapshot{*path, keys, *previous});
}

void capture_firefox(AppSnapshot& app) {
  for (const std::string& path : firefox_user_js_paths()) {
    const FileText file = read_text(path_from_utf8(path));
    if (file.state == FileText::State::Unreadable) continue;
    // A missing file is recorded because apply will create it, and this flag later permits
    // deleting it. Its text is empty, so the line also counts as added.
    const bool created = file.state == FileText::State::Missing;
    app.lines.push_back(LineSnapshot{path, created, !holds_pref_line(file.text)});
  }
}

// A value that does not exist is recorded with an empty previous value, which the restore turns
// into a deletion.
void capture_steam(Host& host, AppSnapshot& app) {
  for (const std::string_view name : k_steam_values) {
    app.regs.push_back(
        RegSnapshot{Hive::Hkcu, std::string(k_steam_key), std::string(name), host.reg_read(Hive::Hkcu, k_steam_key, name)});
  }
}

void apply_json(const JsonSetting& row) {
  const std::optional<std::string> path = settings_path(row);
  if (!path) return;
  const FileText file = read_text(path_from_utf8(*path));
  if (file.state != FileText::State::Read) return;
  const std::optional<std::string> changed = json_set_bool(file.text, setting_keys(row), false);
  // A file that already holds false is not rewritten. A failed write is ignored here, as the
  // snapshot still lets a restore run.
  if (!changed || *changed == file.text) return;
  (void)write_file(*path, *changed);
}

void apply_firefox() {
  for (const std::string& path : firefox_user_js_paths()) {
    const FileText file = read_text(path_from_utf8(path));
    // Skipping files that already hold the preference keeps a second apply from adding the lines
    // again. A missing file passes with empty text and gets created.
    if (file.state == FileText::State::Unreadable || holds_pref_line(file.text)) continue;
    std::string text = file.text;
    // Without this the marker would be joined to the user's last line when that line has no line
    // feed.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text.append(k_marker_line).append("\n").append(k_pref_line).append("\n");
    (void)write_file(path, text);
  }
}

// True means nothing is left to do, and not necessarily that something was put back: a missing,
// unreadable or invalid file also answers true and drops its record. False is kept for a failed
// write.
bool restore_setting(const SettingSnapshot& setting) {
  const FileText file = read_text(path_from_utf8(setting.path));
  if (file.state != FileText::State::Read) return true;
  const std::optional<std::string> restored = json_restore_bool(file.text, setting.keys, setting.previous);
  if (!restored || *restored == file.text) return true;
  return write_file(setting.path, *restored);
}

bool restore_line(const LineSnapshot& line) {
  // The preference was there before the tweak, so it is the user's own and stays.
  if (!line.added) return true;
  const FileText file = read_text(path_from_utf8(line.path));
  if (file.state != FileText::State::Read) return true;
  const std::string stripped = strip_marked_lines(file.text);
  // The file is deleted only if apply created it and nothing but white space remains; anything the
  // user has added since keeps it alive without the two lines.
  if (!line.created || !only_white_space(stripped)) {
    return stripped == file.text || write_file(line.path, stripped);
  }
  std::error_code ec;
  // Removing a file that has vanished in the meantime sets no error and so counts as done.
  fs::remove(path_from_utf8(line.path), ec);
  return !ec;
}

bool restore_reg(Host& host, const RegSnapshot& reg) {
  const bool done = reg.previous ? host.reg_write(reg.hive, reg.path, reg.name, *reg.previous)
                                 : host.reg_delete_value(reg.hive, reg.path, reg.name);
  // A refused change still counts as done when the value already is what it should be, for
  // instance when the value to delete is absent.
  return done || host.reg_read(reg.hive, reg.path, reg.name) == reg.previous;
}

// Finds or adds the application's entry, so that several failures of one application end up
// together. The reference holds until the next entry is added to the list, so it has to be used at
// once.
AppSnapshot& not_restored_app(Snapshot& not_restored, const std::string& app) {
  for (AppSnapshot& entry : not_restored.apps) {
    if (entry.app == app) return entry;
  }
  return not_restored.apps.emplace_back(AppSnapshot{app, {}, {}, {}});
}

ItemView display_item(const char* title, const char* note, std::string_view section, const char* section_title) {
  return ItemView{NoRequirement{}, title, note, section, section_title, Impact::Moderate};
}

}  // namespace

// These ids are written into snapshots and parsed back from them, so changing one would make
// stored records of that application unrecognizable.
std::string_view app_kind_id(AppKind kind) {
  switch (kind) {
    case AppKind::discord: return "discord";
    case AppKind::chrome: return "chrome";
    case AppKind::edge: return "edge";
    case AppKind::brave: return "brave";
    case AppKind::firefox: return "firefox";
    case AppKind::steam: return "steam";
  }
  return "";
}

// Compares exactly, case included; an unknown id gives nothing.
std::optional<AppKind> parse_app_kind(std::string_view text) {
  for (const AppKind kind : k_all_apps) {
    if (app_kind_id(kind) == text) return kind;
  }
  return std::nullopt;
}

// An explicit choice also ends the unknown state, so a later settle_app_selection no longer has an
// effect.
void set_app_selection(std::vector<AppKind> kinds) {
  SelectionState& state = selection_state();
  const std::lock_guard<std::mutex> lock(state.selection_lock);
  state.kinds = std::move(kinds);
  state.unknown = false;
}

// Returns a copy, so callers loop over it without holding the lock. The unknown state is tested
// first and gives an empty list, which makes capture and apply do nothing.
std::vector<AppKind> app_selection() {
  SelectionState& state = selection_state();
  const std::lock_guard<std::mutex> lock(state.selection_lock);
  if (state.unknown) return {};
  if (!state.kinds) return std::vector<AppKind>(k_all_apps.begin(), k_all_apps.end());
  return *state.kinds;
}

void reset_app_selection() {
  SelectionState& state = selection_state();
  const std::lock_guard<std::mutex> lock(state.selection_lock);
  state.kinds.reset();
  state.unknown = false;
}

void set_app_selection_unknown() {
  SelectionState& state = selection_state();
  const std::lock_guard<std::mutex> lock(state.selection_lock);
  // Drops the earlier list as well, so that it cannot come back into force once the state is
  // settled.
  state.kinds.reset();
  state.unknown = true;
}

bool app_selection_unknown() {
  SelectionState& state = selection_state();
  const std::lock_guard<std::mutex> lock(state.selection_lock);
  return state.unknown;
}

void settle_app_selection(std::optional<std::vector<AppKind>> kinds) {
  SelectionState& state = selection_state();
  const std::lock_guard<std::mutex> lock(state.selection_lock);
  // Test and change happen under one lock, so a choice made through set_app_selection in the
  // meantime wins. Settling with nothing falls back to all applications.
  if (!state.unknown) return;
  state.kinds = std::move(kinds);
  state.unknown = false;
}

std::vector<std::string> firefox_user_js_paths() {
  std::vector<std::string> paths;
  const std::optional<fs::path> profiles = firefox_profiles_folder();
  if (!profiles) return paths;
  std::error_code ec;
  // A missing or unreadable Profiles folder sets ec, and the loop below is then skipped without an
  // exception.
  fs::directory_iterator it(*profiles, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code entry_ec;
    // Plain files beside the profiles are skipped. The user.js of a profile is listed whether or
    // not it exists yet.
    if (!it->is_directory(entry_ec) || entry_ec) continue;
    const std::string path = path_to_utf8(it->path() / "user.js");
    // The path is kept as text in the snapshot, so one that is not valid UTF-8 is left out.
    if (is_valid_utf8(path)) paths.push_back(path);
  }
  // The file system promises no order; sorting makes the records and the order of writes
  // repeatable.
  std::sort(paths.begin(), paths.end());
  return paths;
}

bool app_installed(Host& host, AppKind kind) {
  switch (kind) {
    case AppKind::discord: {
      const std::optional<fs::path> local = env_folder("LOCALAPPDATA");
      if (!local) return false;
      const fs::path folder = *local / "Discord";
      // Either sign is enough: the program directly in the folder, or a subfolder whose name
      // starts with "app-".
      if (path_exists(folder / "Discord.exe")) return true;
      std::error_code ec;
      fs::directory_iterator it(folder, ec);
      for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (path_to_utf8(it->path().filename()).starts_with("app-")) return true;
      }
      return false;
    }
    case AppKind::chrome:
    case AppKind::edge:
    case AppKind::brave: {
      // The dereference relies on these three kinds having a row in k_json_settings. A browser
      // counts as installed once its settings file exists.
      const std::optional<std::string> path = settings_path(*json_setting(kind));
      return path && path_exists(path_from_utf8(*path));
    }
    // A profile folder is taken as the sign, so Firefox without a profile counts as not installed
    // and has nothing to change.
    case AppKind::firefox: return !firefox_user_js_paths().empty();
    case AppKind::steam:
      // One of the two values is enough, whatever it holds.
      return host.reg_read(Hive::Hkcu, k_steam_key, "SteamExe").has_value() ||
             host.reg_read(Hive::Hkcu, k_steam_key, "SteamPath").has_value();
  }
  return false;
}

std::vector<AppKind> installed_apps(Host& host) {
  std::vector<AppKind> kinds;
  for (const AppKind kind : k_all_apps) {
    if (app_installed(host, kind)) kinds.push_back(kind);
  }
  return kinds;
}

// Drops the marker and the preference independently of each other, so the result is also right
// when the user removed one of the two. Other lines keep their bytes, line endings included.
std::string strip_marked_lines(std::string_view text) {
  std::string out;
  for_each_line(text, [&](std::string_view line) {
    const std::string_view content = trimmed(line);
    if (content != k_marker_line && content != k_pref_line) out += line;
  });
  return out;
}

// In the same order as k_all_apps, one item for each application.
std::vector<ItemView> apps_display_items() {
  return {
      display_item(apps_texts::discord_title, apps_texts::discord_note, "chat", apps_texts::section_chat),
      display_item(apps_texts::chrome_title, apps_texts::chrome_note, "browsers", apps_texts::section_browsers),
      display_item(apps_texts::edge_title, apps_texts::edge_note, "browsers", apps_texts::section_browsers),
      display_item(apps_texts::brave_title, apps_texts::brave_note, "browsers", apps_texts::section_browsers),
      display_item(apps_texts::firefox_title, apps_texts::firefox_note, "browsers", apps_texts::section_browsers),
      display_item(apps_texts::steam_title, apps_texts::steam_note, "launchers", apps_texts::section_launchers),
  };
}

void apps_capture(Host& host, Snapshot& snapshot) {
  for (const AppKind kind : app_selection()) {
    if (!app_installed(host, kind)) continue;
    AppSnapshot app{std::string(app_kind_id(kind)), {}, {}, {}};
    if (const JsonSetting* row = json_setting(kind)) {
      capture_json(*row, app);
    } else if (kind == AppKind::firefox) {
      capture_firefox(app);
    } else {
      capture_steam(host, app);
    }
    // An application for which nothing could be recorded gets no entry, for example when its
    // settings file is not valid JSON.
    if (!app.settings.empty() || !app.lines.empty() || !app.regs.empty()) snapshot.apps.push_back(std::move(app));
  }
}

// Needs neither the snapshot nor the journal. Failed writes are not reported, and one
// application's failure does not stop the next.
void apps_apply(Host& host, const Snapshot*, ApplyJournal&) {
  for (const AppKind kind : app_selection()) {
    if (!app_installed(host, kind)) continue;
    if (const JsonSetting* row = json_setting(kind)) {
      apply_json(*row);
    } else if (kind == AppKind::firefox) {
      apply_firefox();
    } else {
      for (const std::string_view name : k_steam_values) (void)host.reg_write(Hive::Hkcu, k_steam_key, name, RegValue::dword(0));
    }
  }
}

// Files that are gone or no longer valid are dropped; a failed write or
// registry change stays recorded so that a later run can finish it.
void apps_restore(Host& host, const Snapshot& stored, Snapshot& not_restored) {
  for (const AppSnapshot& app : stored.apps) {
    for (const SettingSnapshot& setting : app.settings) {
      if (!restore_setting(setting)) not_restored_app(not_restored, app.app).settings.push_back(setting);
    }
    for (const LineSnapshot& line : app.lines) {
      if (!restore_line(line)) not_restored_app(not_restored, app.app).lines.push_back(line);
    }
    std::vector<bool> failed(app.regs.size(), false);
    // Undoes the values last to first, while the flags let the loop after it record the failures
    // in their original order. The test lowers i before the body runs, so the unsigned index goes
    // from size - 1 down to 0 and an empty list is skipped.
    for (std::size_t i = app.regs.size(); i-- > 0;) failed[i] = !restore_reg(host, app.regs[i]);
    for (std::size_t i = 0; i < app.regs.size(); ++i) {
      if (failed[i]) not_restored_app(not_restored, app.app).regs.push_back(app.regs[i]);
    }
  }
}

// The snapshot file is the user's to edit, so only the applications' own
// settings files (as found now), their profiles' user.js and the two Steam
// values are accepted.
bool apps_may_restore(const RestoreEntry& entry) {
  if (const auto* setting = std::get_if<AppSettingEntry>(&entry)) {
    const std::optional<AppKind> kind = parse_app_kind(setting->app);
    const JsonSetting* row = kind ? json_setting(*kind) : nullptr;
    if (row == nullptr) return false;
    const std::optional<std::string> path = settings_path(*row);
    // The path is worked out afresh from the environment and has to match exactly, as do the keys;
    // a record made while the variable pointed elsewhere is refused.
    return path && *path == setting->setting.path && setting->setting.keys == setting_keys(*row);
  }
  if (const auto* line = std::get_if<AppLineEntry>(&entry)) {
    if (line->app != app_kind_id(AppKind::firefox)) return false;
    // Listed at the time of the check, so a line recorded for a profile that has since been
    // deleted is refused.
    const std::vector<std::string> paths = firefox_user_js_paths();
    return std::find(paths.begin(), paths.end(), line->line.path) != paths.end();
  }
  if (const auto* reg = std::get_if<AppRegEntry>(&entry)) {
    // Registry names ignore case, so path and value name are compared that way, whereas the file
    // paths above are compared exactly.
    if (reg->app != app_kind_id(AppKind::steam) || reg->reg.hive != Hive::Hkcu ||
        !iequals_ascii(reg->reg.path, k_steam_key)) {
      return false;
    }
    return std::any_of(k_steam_values.begin(), k_steam_values.end(),
                       [&](std::string_view name) { return iequals_ascii(reg->reg.name, name); });
  }
  // Entries of other kinds belong to other groups and are refused here.
  return false;
}

}  // namespace tarvex::engine
