/*
 * Tells whether a path names a regular file, following symbolic links through stat.
 */
#include <sys/stat.h>

#include <string>

#include "engine/games/game_file.hpp"

namespace tarvex::engine {

bool is_existing_file(std::string_view path) {
  struct stat info {};
  return stat(std::string(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace tarvex::engine
