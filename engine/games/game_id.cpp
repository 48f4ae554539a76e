/*
 * Builds the text ids of games by putting a prefix for the source before the launcher's own id, a
 * catalogue slug or, for games added by path, a hash of that path.
 */
#include "engine/games/game_id.hpp"

#include <array>

#include "engine/common/unicode_lower.hpp"

namespace tarvex::engine {
namespace {

// Indexed by the value of GameSource, so the words must stay in the order of its enumerators.
constexpr std::array<std::string_view, 4> k_source_words = {"steam", "epic", "standalone", "user"};

GameId prefixed(std::string_view prefix, std::string_view rest) {
  GameId id(prefix);
  id.append(rest);
  return id;
}

}  // namespace

std::string_view game_source_word(GameSource source) { return k_source_words[static_cast<std::size_t>(source)]; }

GameId steam_game_id(std::string_view app_id) { return prefixed(k_steam_prefix, app_id); }
GameId epic_game_id(std::string_view app_name) { return prefixed(k_epic_prefix, app_name); }
GameId local_game_id(std::string_view slug) { return prefixed(k_local_prefix, slug); }

std::uint64_t fnv1a_64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    // Without the cast, a byte from 0x80 up could be sign-extended and change the upper bits of
    // the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

GameId user_game_id(std::string_view exe_path) {
  constexpr std::string_view digits = "0123456789abcdef";
  // Paths that differ only in case get the same id.
  std::uint64_t hash = fnv1a_64(unicode_lower(exe_path));
  std::string hex(16, '0');
  // Fills from the last digit, so leading zeros stay: 0x1a becomes 000000000000001a.
  for (std::size_t i = hex.size(); i-- > 0; hash >>= 4) hex[i] = digits[hash & 0xf];
  return prefixed(k_user_prefix, hex);
}

}  // namespace tarvex::engine
