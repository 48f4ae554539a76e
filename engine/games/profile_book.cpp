#include "engine/games/profile_book.hpp"

#include <algorithm>

#include "engine/common/whole_file.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/tweaks/host/data_folder.hpp"

namespace tarvex::engine {
namespace {

using json::ObjectReader;
using json::Value;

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
  // The stored id repeats the key; it is only checked for its type here.
  std::string id;
  optional_member(reader, "id", id, json::as_string);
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

}  // namespace

std::filesystem::path profile_book_path() { return data_file("game-profiles.json"); }

std::optional<ProfileBook> parse_profile_book(std::string_view bytes) {
  return json::read_document(bytes, read_profile_book);
}

ProfileBook load_profile_book() {
  const auto bytes = read_whole_file(profile_book_path());
  if (!bytes) return {};
  return parse_profile_book(*bytes).value_or(ProfileBook{});
}

std::vector<GroupId> active_profile_groups(const ActiveProfile& active) {
  std::vector<GroupId> groups;
  for (const GroupId id : k_all_groups) {
    if (!is_tracked_group(id)) continue;
    if (std::find(active.groups.begin(), active.groups.end(), group_id_text(id)) != active.groups.end()) {
      groups.push_back(id);
    }
  }
  return groups;
}

std::vector<GroupId> held_profile_groups() {
  const ProfileBook book = load_profile_book();
  if (!book.active) return {};
  return active_profile_groups(*book.active);
}

}  // namespace tarvex::engine
