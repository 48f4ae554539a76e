/*
 * Joins, writes and creates paths below the fixture's root; native() turns the relative text into
 * a file system path first.
 */
#include "engine/test_support/game_tree.hpp"

#include "engine/games/game_path.hpp"

namespace tarvex::testing {

std::string GameTree::path(std::string_view relative) const { return engine::join_game_path(root_, relative); }

void GameTree::write(std::string_view relative, std::string_view bytes) const { write_file(native(relative), bytes); }

void GameTree::make_folder(std::string_view relative) const { std::filesystem::create_directories(native(relative)); }

std::string vdf_escaped(std::string_view path) {
  std::string escaped;
  for (const char c : path) {
    // One extra backslash goes in before each one found: C:\tree becomes C:\\tree.
    if (c == '\\') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

}  // namespace tarvex::testing
