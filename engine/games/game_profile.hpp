#pragma once

#include <string>
#include <vector>

namespace tarvex::engine {

// A game preset: the game's display name and the group id texts it applies.
struct GameProfile {
  std::string name;
  std::vector<std::string> groups;
  bool operator==(const GameProfile&) const = default;
};

}  // namespace tarvex::engine
