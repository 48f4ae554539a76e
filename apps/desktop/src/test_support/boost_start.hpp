#pragma once

#include <optional>
#include <string>

#include "apps/desktop/src/games/game_boost_session.hpp"

namespace tarvex::app::testing {

// The started game's id or nothing, an error as its text, so that a
// comparison with the expected id shows it.
inline std::optional<std::string> started_id(const games::BoostStart& start) {
  if (!start) return "error: " + start.error();
  return *start;
}

}  // namespace tarvex::app::testing
