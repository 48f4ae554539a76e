/*
 * Keeps the temporary folder's path as normalized UTF-8 text with trailing separators cut off, and
 * converts tree paths to native ones.
 */
#include "engine/common/utf8_path.hpp"
#include "engine/test_support/game_tree.hpp"

namespace tarvex::testing {

GameTree::GameTree() : root_(path_to_utf8(dir_.path().lexically_normal())) {
  while (!root_.empty() && (root_.back() == '\\' || root_.back() == '/')) root_.pop_back();
}

std::filesystem::path GameTree::native(std::string_view relative) const { return path_from_utf8(path(relative)); }

}  // namespace tarvex::testing
