#include "engine/games/profile_book.hpp"

#include <algorithm>
#include <utility>

#include "engine/common/quit_gate.hpp"
#include "engine/games/preset_groups.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"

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
std::mutex g_unrecorded_end_lock;  // guards g_unrecorded_end; a leaf
std::optional<UnrecordedEnd> g_unrecorded_end;

void hide_unrecorded_end(const std::filesystem::path& file, ProfileBook& book) {
  const std::lock_guard guard(g_unrecorded_end_lock);
  if (g_unrecorded_end && g_unrecorded_end->file == file && book.active == g_unrecorded_end->active) {
    book.active.reset();
  }
}

void set_unrecorded_end(std::optional<UnrecordedEnd> end) {
  const std::lock_guard guard(g_unrecorded_end_lock);
  if (end || (g_unrecorded_end && g_unrecorded_end->file == profile_book_path())) g_unrecorded_end = std::move(end);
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

std::optional<ProfileBook> read_profile_book(const Value& root) {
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
// aside by the save that replaces it, so no preset in it is lost unseen.
StateFileRead<ProfileBook> read_book_for_change() {
  const std::filesystem::path file = profile_book_path();
  StateFileRead<ProfileBook> read = read_state_file<ProfileBook>(file, parse_profile_book);
  hide_unrecorded_end(file, read.value);
  return read;
}

Status save_changed_book(StateFileRead<ProfileBook>& read) {
  Status saved = replace_state_file(profile_book_path(), read.state, profile_book_json(read.value));
  if (saved) set_unrecorded_end(std::nullopt);
  return saved;
}

Json string_list_json(const std::vector<std::string>& texts) {
  Json list = Json::array();
  for (const std::string& text : texts) list.push_back(text);
  return list;
}

}  // namespace

std::unique_lock<std::mutex> profile_book_lock() { return std::unique_lock(g_profile_book_mutex); }

std::filesystem::path profile_book_path() { return data_file("game-profiles.json"); }

std::optional<ProfileBook> parse_profile_book(std::string_view bytes) {
  return json::read_document(bytes, read_profile_book);
}

ProfileBook load_profile_book() { return read_book_for_change().value; }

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
  if (!former) return std::nullopt;
  std::vector<GroupId> groups = active_profile_groups(*former);
  std::erase_if(groups, [&](GroupId id) { return std::find(kept.begin(), kept.end(), id) != kept.end(); });
  if (!groups.empty()) restore_groups(host, group_texts(groups));
  return former;
}

std::optional<ActiveProfile> activate_profile_in(ProfileBook& book, Host& host, std::string_view game,
                                                 const std::vector<GroupId>& kept) {
  const auto found = book.profiles.find(std::string(game));
  if (found == book.profiles.end()) return std::nullopt;
  const GameProfile preset = found->second;
  (void)take_active_profile(book, host, kept);
  book.active = ActiveProfile{preset.id, group_texts(apply_groups(host, preset))};
  return book.active;
}

Status upsert_game_profile(const GameProfile& profile) {
  const auto lock = profile_book_lock();
  StateFileRead<ProfileBook> read = read_book_for_change();
  read.value.profiles.insert_or_assign(profile.id, profile);
  return save_changed_book(read);
}

Status reset_game_profile(Host& host, std::string_view game) {
  const auto lock = profile_book_lock();
  StateFileRead<ProfileBook> read = read_book_for_change();
  ProfileBook& book = read.value;
  if (book.active && book.active->game == game) (void)take_active_profile(book, host);
  book.profiles.erase(std::string(game));
  return save_changed_book(read);
}

std::optional<ActiveProfile> activate_profile(Host& host, std::string_view game, const std::vector<GroupId>& kept) {
  const auto lock = profile_book_lock();
  // Checked under the book's lock: the quit path's deactivation, which takes
  // it too, then finds every activation that began before it finished.
  if (quit_gate_closed()) return std::nullopt;
  StateFileRead<ProfileBook> read = read_book_for_change();
  std::optional<ActiveProfile> active = activate_profile_in(read.value, host, game, kept);
  if (!active || !save_changed_book(read)) return std::nullopt;
  return active;
}

PresetEnd deactivate_profile(Host& host, const std::vector<GroupId>& kept) {
  const auto lock = profile_book_lock();
  StateFileRead<ProfileBook> read = read_book_for_change();
  PresetEnd end{take_active_profile(read.value, host, kept), {}};
  if (!end.former) return end;
  end.saved = save_changed_book(read);
  if (!end.saved) set_unrecorded_end(UnrecordedEnd{profile_book_path(), *end.former});
  return end;
}

void forget_unrecorded_end() {
  const std::lock_guard guard(g_unrecorded_end_lock);
  g_unrecorded_end.reset();
}

}  // namespace tarvex::engine
