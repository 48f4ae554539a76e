#pragma once

#include <string>
#include <vector>

namespace tarvex::engine {

// A game preset: the game it belongs to, the game's display name when it was
// stored, and the group id texts it applies.
struct GameProfile {
  std::string id;
  std::string name;
  std::vector<std::string> groups;
  bool operator==(const GameProfile&) const = default;
};

}  // namespace tarvex::engine
