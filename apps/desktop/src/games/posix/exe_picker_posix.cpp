/*
 * Answers the pick from TARVEX_PICK_FILE instead of a dialog, treating an empty value as unset, so
 * there is nothing to cancel.
 */
#include <optional>
#include <string>

#include "apps/desktop/src/games/exe_picker.hpp"
#include "engine/common/environment.hpp"

namespace tarvex::app::games {

std::optional<std::string> pick_game_exe() {
  std::optional<std::string> chosen = environment_variable("TARVEX_PICK_FILE");
  if (!chosen || chosen->empty()) return std::nullopt;
  return chosen;
}

void cancel_game_exe_picks() {}

}  // namespace tarvex::app::games
