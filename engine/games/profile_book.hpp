#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/games/game_profile.hpp"
#include "engine/tweaks/groups/group_id.hpp"

namespace tarvex::engine {

// The preset whose boost is running and the groups its activation applied.
struct ActiveProfile {
  std::string game;
  std::vector<std::string> groups;
  bool operator==(const ActiveProfile&) const = default;
};

// game-profiles.json: every stored preset by game id, and the active one.
struct ProfileBook {
  std::map<std::string, GameProfile> profiles;
  std::optional<ActiveProfile> active;
  bool operator==(const ProfileBook&) const = default;
};

// data_root / "Tarvex" / "game-profiles.json". Touches no file.
std::filesystem::path profile_book_path();

// The book in those bytes: missing members read as their defaults, others are
// skipped; a repeated member, a wrong type or text after the object give
// nothing.
std::optional<ProfileBook> parse_profile_book(std::string_view bytes);

// The book in the file, read afresh without the book's lock; the empty book
// when the file is missing or unreadable.
ProfileBook load_profile_book();

// The tracked groups the active preset names, each once, in table order.
std::vector<GroupId> active_profile_groups(const ActiveProfile& active);

// active_profile_groups of a fresh load's active preset; empty without one.
std::vector<GroupId> held_profile_groups();

}  // namespace tarvex::engine
