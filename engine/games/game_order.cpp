/*
 * Compares two games by lower-cased name and looks at the ids, exact in letter case, only when
 * those names are equal.
 */
#include "engine/games/game_order.hpp"

namespace tarvex::engine {

bool game_order(std::string_view name_a, std::string_view id_a, std::string_view name_b, std::string_view id_b) {
  const std::string lower_a = unicode_lower(name_a);
  const std::string lower_b = unicode_lower(name_b);
  if (lower_a != lower_b) return lower_a < lower_b;
  return id_a < id_b;
}

}  // namespace tarvex::engine
