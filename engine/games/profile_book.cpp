#include "engine/games/profile_book.hpp"

#include <algorithm>
#include <utility>

#include "engine/common/quit_gate.hpp"
#include "engine/common/watched_lock.hpp"
#include "engine/games/preset_groups.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/state_file_table.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

using json::Json;
using json::ObjectReader;
using json::Value;

std::mutex g_profile_book_mutex;

// An active preset this run ended whose end the file could not record, and
// the file that still names it: reads treat it as ended until a save of that
// file lands.
struct UnrecordedEnd {
  std::filesystem::path file;
  ActiveProfile active;
};
std::mutex g_unrecorded_end_lock;  // guards g_unrecorded_end and g_last_run_settled; a leaf
std::optional<UnrecordedEnd> g_unrecorded_end;
bool g_last_run_settled = false;  // settle_last_run_end decided once this run

// The end this run could not record, while the file may still name it: a
// file that names it or cannot be read. A readable file naming anything else
// was written since, and the memory goes.
std::optional<ActiveProfile> unrecorded_end_in(const std::filesystem::path& file,
                                               const StateFileRead<ProfileBook>& read) {
  const std::lock_guard guard(g_unrecorded_end_lock);
  if (!g_unrecorded_end || g_unrecorded_end->file != file) return std::nullopt;
  if (read.state == StateFileState::Valid && read.value.active != g_unrecorded_end->active) {
    g_unrecorded_end.reset();
    return std::nullopt;
  }
  return g_unrecorded_end->active;
}

void set_unrecorded_end(std::optional<UnrecordedEnd> end) {
  const std::lock_guard guard(g_unrecorded_end_lock);
  if (end || (g_unrecorded_end && g_unrecorded_end->file == profile_book_path())) g_unrecorded_end = std::move(end);
}

void remember_unrecorded_end(const ActiveProfile& ended) {
  set_unrecorded_end(UnrecordedEnd{profile_book_path(), ended});
}

// A member that may be absent; when present it must convert, else the reader
// is marked.
template <class T, class Convert>
void optional_member(ObjectReader& reader, std::string_view name, T& out, Convert convert) {
  const Value* member = reader.find(name);
  if (!member) return;
  auto converted = convert(*member);
  if (!converted) {
    reader.fail();
    return;
  }
  out = std::move(*converted);
}

std::optional<GameProfile> read_game_profile(const Value& value) {
  ObjectReader reader(value);
  GameProfile profile;
  optional_member(reader, "id", profile.id, json::as_string);
  optional_member(reader, "name", profile.name, json::as_string);
  optional_member(reader, "groups", profile.groups, json::as_string_list);
  if (!reader.ok()) return std::nullopt;
  return profile;
}

std::optional<ActiveProfile> read_active_profile(const Value& value) {
  ObjectReader reader(value);
  ActiveProfile active;
  optional_member(reader, "game", active.game, json::as_string);
  optional_member(reader, "groups", active.groups, json::as_string_list);
  if (!reader.ok()) return std::nullopt;
  return active;
}

std::optional<ProfileBook> profile_book_from(const Value& root) {
  ObjectReader reader(root);
  ProfileBook book;
  if (const Value* profiles = reader.find("profiles")) {
    if (!profiles->is_object()) return std::nullopt;
    for (const auto& [game, value] : profiles->members) {
      auto profile = read_game_profile(value);
      if (!profile) return std::nullopt;
      if (!book.profiles.emplace(game, std::move(*profile)).second) return std::nullopt;
    }
  }
  if (const Value* active = reader.find("active"); active && !active->is_null()) {
    book.active = read_active_profile(*active);
    if (!book.active) return std::nullopt;
  }
  if (!reader.ok()) return std::nullopt;
  return book;
}

// The book as a change under the lock finds it: an unreadable file is set
// aside by the save that replaces it, so no preset in it is lost unseen. An
// end this run could not record is taken out of the active member, since its
// groups were restored then; only the file still names it.
struct BookForChange {
  StateFileRead<ProfileBook> read;
  std::optional<ActiveProfile> unrecorded_end;
};

BookForChange read_book_for_change() {
  const std::filesystem::path file = profile_book_path();
  BookForChange book{read_state_file<ProfileBook>(file, parse_profile_book), std::nullopt};
  book.unrecorded_end = unrecorded_end_in(file, book.read);
  if (book.unrecorded_end) book.read.value.active.reset();
  return book;
}

Status save_changed_book(StateFileRead<ProfileBook>& read) {
  Status saved = replace_state_file(profile_book_path(), read, profile_book_json(read.value));
  if (saved) set_unrecorded_end(std::nullopt);
  return saved;
}

// The save of a change that took the active preset `ended` off the machine:
// when the file cannot record that, the run remembers the end.
Status save_book_after_end(StateFileRead<ProfileBook>& read, const std::optional<ActiveProfile>& ended) {
  Status saved = save_changed_book(read);
  if (!saved && ended) remember_unrecorded_end(*ended);
  return saved;
}

// Puts the ended preset's groups back but `kept`; a group without a
// snapshot any more is skipped by the restore.
void restore_ended_profile_groups(Host& host, const ActiveProfile& ended, const std::vector<GroupId>& kept) {
  std::vector<GroupId> groups = active_profile_groups(ended);
  std::erase_if(groups, [&](GroupId id) { return std::find(kept.begin(), kept.end(), id) != kept.end(); });
  if (!groups.empty()) restore_groups(host, group_texts(groups));
}

Json string_list_json(const std::vector<std::string>& texts) {
  Json list = Json::array();
  for (const std::string& text : texts) list.push_back(text);
  return list;
}

}  // namespace

std::unique_lock<std::mutex> profile_book_lock() { return lock_watched(g_profile_book_mutex); }

std::filesystem::path profile_book_path() { return state_file_path(StateFile::profile_book); }

std::optional<ProfileBook> parse_profile_book(std::string_view bytes) {
  return json::read_document(bytes, profile_book_from);
}

Result<ProfileBook> read_profile_book() {
  BookForChange book = read_book_for_change();
  if (book.read.state == StateFileState::ReadFailed) return Error{book.read.error};
  return std::move(book.read.value);
}

ProfileBook load_profile_book() { return read_book_for_change().read.value; }

std::string profile_book_json(const ProfileBook& book) {
  Json profiles = Json::object();
  for (const auto& [game, profile] : book.profiles) {
    profiles[game] = Json{{"id", profile.id}, {"name", profile.name}, {"groups", string_list_json(profile.groups)}};
  }
  Json active = nullptr;
  if (book.active) active = Json{{"game", book.active->game}, {"groups", string_list_json(book.active->groups)}};
  return json::write_compact(Json{{"profiles", std::move(profiles)}, {"active", std::move(active)}});
}

Status save_profile_book(const ProfileBook& book) { return write_atomic(profile_book_path(), profile_book_json(book)); }

std::optional<GameProfile> find_game_profile(std::string_view game) {
  ProfileBook book = load_profile_book();
  const auto found = book.profiles.find(std::string(game));
  if (found == book.profiles.end()) return std::nullopt;
  return std::move(found->second);
}

std::vector<GroupId> active_profile_groups(const ActiveProfile& active) { return select_preset_groups(active.groups); }

std::vector<GroupId> held_profile_groups() {
  const ProfileBook book = load_profile_book();
  if (!book.active) return {};
  return active_profile_groups(*book.active);
}

std::optional<ActiveProfile> take_active_profile(ProfileBook& book, Host& host, const std::vector<GroupId>& kept) {
  std::optional<ActiveProfile> former = std::exchange(book.active, std::nullopt);
  if (former) restore_ended_profile_groups(host, *former, kept);
  return former;
}

std::optional<ActiveProfile> activate_profile_in(ProfileBook& book, Host& host, std::string_view game,
                                                 const std::vector<GroupId>& kept, const SwitchedOffFor& switched_off) {
  const auto found = book.profiles.find(std::string(game));
  if (found == book.profiles.end()) return std::nullopt;
  const GameProfile preset = found->second;
  (void)take_active_profile(book, host, kept);
  book.active = ActiveProfile{preset.id, group_texts(apply_groups(host, preset, switched_off))};
  return book.active;
}

Status upsert_game_profile(const GameProfile& profile) {
  const auto lock = profile_book_lock();
  BookForChange book = read_book_for_change();
  book.read.value.profiles.insert_or_assign(profile.id, profile);
  return save_changed_book(book.read);
}

Status add_game_profile(const GameProfile& profile) {
  const auto lock = profile_book_lock();
  BookForChange book = read_book_for_change();
  if (!book.read.value.profiles.try_emplace(profile.id, profile).second) return {};
  return save_changed_book(book.read);
}

Status reset_game_profile(Host& host, std::string_view game, const std::vector<GroupId>& kept) {
  const auto lock = profile_book_lock();
  BookForChange book = read_book_for_change();
  ProfileBook& value = book.read.value;
  std::optional<ActiveProfile> ended;
  if (value.active && value.active->game == game) ended = std::exchange(value.active, std::nullopt);
  value.profiles.erase(std::string(game));
  // Recorded before anything is put back: a book that cannot be saved keeps
  // the preset running and stored.
  if (Status saved = save_changed_book(book.read); !saved) return saved;
  if (ended) restore_ended_profile_groups(host, *ended, kept);
  return {};
}

PresetStart activate_profile(Host& host, std::string_view game, const std::vector<GroupId>& kept,
                             const SwitchedOffFor& switched_off) {
  const auto lock = profile_book_lock();
  // Checked under the book's lock: the quit path's deactivation, which takes
  // it too, then finds every activation that began before it finished.
  if (quit_gate_closed()) return {};
  BookForChange book = read_book_for_change();
  if (book.read.state == StateFileState::ReadFailed) return {std::nullopt, Error{book.read.error}};
  const std::optional<ActiveProfile> replaced = book.read.value.active;
  PresetStart start{activate_profile_in(book.read.value, host, game, kept, switched_off), {}};
  if (!start.active) return start;
  start.saved = save_book_after_end(book.read, replaced);
  if (start.saved) return start;
  // A start the file cannot record is undone, so that no preset runs that
  // only this run's memory knows of.
  (void)take_active_profile(book.read.value, host, kept);
  start.active.reset();
  return start;
}

PresetEnd deactivate_profile(Host& host, const std::vector<GroupId>& kept) {
  const auto lock = profile_book_lock();
  BookForChange book = read_book_for_change();
  // Which preset the file names is unknown; only an end this run could not
  // record is known to be over.
  if (book.read.state == StateFileState::ReadFailed) return {book.unrecorded_end, Error{book.read.error}};
  PresetEnd end{take_active_profile(book.read.value, host, kept), {}};
  // An end an earlier save could not record is saved again now.
  if (!end.former) end.former = book.unrecorded_end;
  if (!end.former) return end;
  end.saved = save_book_after_end(book.read, end.former);
  return end;
}

PresetEnd end_profile_recorded(Host& host, const std::vector<GroupId>& kept) {
  const auto lock = profile_book_lock();
  BookForChange book = read_book_for_change();
  if (book.read.state == StateFileState::ReadFailed) return {book.unrecorded_end, Error{book.read.error}};
  std::optional<ActiveProfile> ended = std::exchange(book.read.value.active, std::nullopt);
  if (!ended && !book.unrecorded_end) return {};
  if (Status saved = save_changed_book(book.read); !saved) {
    return {ended ? std::nullopt : book.unrecorded_end, std::move(saved)};
  }
  if (!ended) return {book.unrecorded_end, {}};
  restore_ended_profile_groups(host, *ended, kept);
  return {std::move(ended), {}};
}

PresetRelease release_profile_groups(const std::vector<GroupId>& ids) {
  const auto lock = profile_book_lock();
  if (quit_gate_closed()) return {};
  BookForChange book = read_book_for_change();
  if (book.read.state == StateFileState::ReadFailed) return {{}, false, Error{book.read.error}};
  std::optional<ActiveProfile>& active = book.read.value.active;
  if (!active) return {};
  PresetRelease release;
  for (const GroupId id : active_profile_groups(*active)) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) release.held.push_back(id);
  }
  if (release.held.empty()) return release;
  std::erase_if(active->groups, [&](const std::string& text) {
    return std::any_of(release.held.begin(), release.held.end(), [&](GroupId id) { return group_id_text(id) == text; });
  });
  release.emptied = active_profile_groups(*active).empty();
  release.saved = save_changed_book(book.read);
  if (!release.saved) release.emptied = false;
  return release;
}

Status return_profile_groups(const std::vector<GroupId>& ids) {
  const auto lock = profile_book_lock();
  if (quit_gate_closed() || ids.empty()) return {};
  BookForChange book = read_book_for_change();
  if (book.read.state == StateFileState::ReadFailed) return Error{book.read.error};
  std::optional<ActiveProfile>& active = book.read.value.active;
  if (!active) return {};
  for (const GroupId id : ids) {
    const std::string text(group_id_text(id));
    if (std::find(active->groups.begin(), active->groups.end(), text) == active->groups.end()) {
      active->groups.push_back(text);
    }
  }
  const auto table_place = [](const std::string& text) {
    const std::optional<GroupId> id = parse_group_id(text);
    return id ? static_cast<std::size_t>(*id) : k_group_count;
  };
  std::stable_sort(active->groups.begin(), active->groups.end(),
                   [&](const std::string& a, const std::string& b) { return table_place(a) < table_place(b); });
  return save_changed_book(book.read);
}

Status save_profile_book_again() {
  const auto lock = profile_book_lock();
  BookForChange book = read_book_for_change();
  if (book.read.state == StateFileState::ReadFailed) return Error{book.read.error};
  if (book.read.state != StateFileState::Valid) return {};
  return save_changed_book(book.read);
}

PresetEnd settle_last_run_end() {
  {
    const std::lock_guard guard(g_unrecorded_end_lock);
    if (g_last_run_settled) return {};
  }
  const auto lock = profile_book_lock();
  BookForChange book = read_book_for_change();
  if (book.read.state == StateFileState::ReadFailed) return {std::nullopt, Error{book.read.error}};
  SnapshotFileRead store;
  {
    const auto store_lock = lock_snapshots();
    store = read_snapshot_file();
  }
  if (store.state == SnapshotFileState::ReadFailed) return {std::nullopt, Error{store.error}};
  {
    const std::lock_guard guard(g_unrecorded_end_lock);
    g_last_run_settled = true;
  }
  // An unreadable store was set aside or will be: what it held is unknown.
  std::optional<ActiveProfile>& active = book.read.value.active;
  if (store.state == SnapshotFileState::Unreadable || !active) return {};
  const std::vector<GroupId> groups = active_profile_groups(*active);
  // Activating records each group it applies before it writes it; only an
  // end (the quit restores every group) takes them all out again.
  const bool on_machine = std::any_of(groups.begin(), groups.end(), [&](GroupId id) {
    return group_snapshot(store.store, group_id_text(id)) != nullptr;
  });
  if (groups.empty() || on_machine) return {};
  PresetEnd end{std::exchange(active, std::nullopt), {}};
  end.saved = save_book_after_end(book.read, end.former);
  return end;
}

void forget_profile_book_memory() {
  const std::lock_guard guard(g_unrecorded_end_lock);
  g_unrecorded_end.reset();
  g_last_run_settled = false;
}

}  // namespace tarvex::engine
