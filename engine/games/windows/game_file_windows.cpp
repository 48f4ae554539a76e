/*
 * Tells from the attributes alone whether a path names a non-directory; a failed lookup counts as
 * false.
 */
#include "engine/common/windows/win_text.hpp"
#include "engine/games/game_file.hpp"

namespace tarvex::engine {

bool is_existing_file(std::string_view path) {
  const DWORD attributes = GetFileAttributesW(to_wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace tarvex::engine
