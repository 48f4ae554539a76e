/*
 * Joins a UTF-8 base folder and its parts, in order, into one path; no parts leaves the base
 * alone.
 */
#include "engine/cleaner/clean_targets.hpp"
#include "engine/common/utf8_path.hpp"

namespace tarvex::engine {

std::filesystem::path clean_folder(std::string_view base, std::span<const std::string_view> append) {
  std::filesystem::path folder = path_from_utf8(base);
  for (const std::string_view part : append) folder /= path_from_utf8(part);
  return folder;
}

}  // namespace tarvex::engine
