/*
 * Uses the value of a Genre as an index to reach its id, label and default groups, and turns a
 * text back into a genre by comparing it with the same rows. The rows here and the labels in
 * game_texts must therefore both keep the order of the enum.
 */
#include "engine/games/genre.hpp"

#include "engine/games/game_texts.hpp"

namespace tarvex::engine {
namespace {

using G = GroupId;

constexpr GroupId k_shooter_groups[] = {G::game_mode, G::power, G::network, G::gpu};
constexpr GroupId k_moba_groups[] = {G::game_mode, G::power, G::network};
constexpr GroupId k_racing_groups[] = {G::game_mode, G::power, G::gpu};
constexpr GroupId k_basic_groups[] = {G::game_mode, G::power};
constexpr GroupId k_mmorpg_groups[] = {G::game_mode, G::power, G::network, G::services};

struct GenreRow {
  std::string_view id;
  std::span<const GroupId> default_groups;
};

// The type fixes the length but does not demand every row: one left out at the end would have an
// empty id, and parse_genre would accept "" for it.
constexpr std::array<GenreRow, k_genre_count> k_genre_rows = {{
    {"competitive_fps", k_shooter_groups},
    {"battle_royale", k_shooter_groups},
    {"moba", k_moba_groups},
    {"racing", k_racing_groups},
    {"sandbox", k_basic_groups},
    {"strategy", k_basic_groups},
    {"mmorpg", k_mmorpg_groups},
    {"other", k_basic_groups},
}};

// No range check: the value must be one of the eight genres.
const GenreRow& row_of(Genre genre) { return k_genre_rows[static_cast<std::size_t>(genre)]; }

}  // namespace

std::string_view genre_id(Genre genre) { return row_of(genre).id; }

std::optional<Genre> parse_genre(std::string_view text) {
  for (const Genre genre : k_all_genres) {
    if (row_of(genre).id == text) return genre;
  }
  return std::nullopt;
}

std::string_view genre_label(Genre genre) { return game_texts::genre_labels[static_cast<std::size_t>(genre)]; }

std::span<const GroupId> genre_default_groups(Genre genre) { return row_of(genre).default_groups; }

}  // namespace tarvex::engine
