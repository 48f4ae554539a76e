#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "engine/tweaks/groups/group_id.hpp"

namespace tarvex::engine {

// A game's genre; the order is that of the genre list the page shows.
enum class Genre { competitive_fps, battle_royale, moba, racing, sandbox, strategy, mmorpg, other };

inline constexpr std::size_t k_genre_count = 8;

inline constexpr std::array<Genre, k_genre_count> k_all_genres = {
    Genre::competitive_fps, Genre::battle_royale, Genre::moba,   Genre::racing,
    Genre::sandbox,         Genre::strategy,      Genre::mmorpg, Genre::other,
};

// The text form of JSON and of the state files.
std::string_view genre_id(Genre genre);

// Exactly one of the eight id texts (letter case significant, no trimming).
std::optional<Genre> parse_genre(std::string_view text);

// The Persian label the page shows.
std::string_view genre_label(Genre genre);

// The groups of a game preset when the catalogue names none, in table order.
std::span<const GroupId> genre_default_groups(Genre genre);

}  // namespace tarvex::engine
