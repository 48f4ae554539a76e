/*
 * Maps paths below C:\tree to the folder C/tree under dir_, with TARVEX_SIM_DRIVES pointing at
 * dir_.
 */
#include "engine/common/utf8_path.hpp"
#include "engine/test_support/game_tree.hpp"

namespace tarvex::testing {

GameTree::GameTree()
    : drives_(std::make_unique<ScopedEnv>("TARVEX_SIM_DRIVES", path_to_utf8(dir_.path()))), root_("C:\\tree") {
  std::filesystem::create_directories(dir_.path() / "C" / "tree");
}

std::filesystem::path GameTree::native(std::string_view relative) const {
  std::filesystem::path native = dir_.path() / "C" / "tree";
  std::string part;
  for (const char c : relative) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) native /= path_from_utf8(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) native /= path_from_utf8(part);
  return native;
}

}  // namespace tarvex::testing
