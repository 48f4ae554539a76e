/*
 * Reads the directory through the error_code overload, so a failed lookup yields an empty text
 * instead of an exception.
 */
#include "apps/desktop/shell/process_info.hpp"

#include <filesystem>
#include <system_error>

#include "engine/common/utf8_path.hpp"

namespace tarvex::shell {

std::string current_directory() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::current_path(error);
  return error ? std::string() : path_to_utf8(path);
}

}  // namespace tarvex::shell
