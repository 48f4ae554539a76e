#include <system_error>

#include "engine/cleaner/clean_targets.hpp"
#include "engine/games/game_path.hpp"
#include "engine/sim/sim_drives.hpp"

namespace tarvex::engine {

// Here the machine is the simulated one: the variables hold Windows path
// texts, which name folders of its drives.
std::filesystem::path clean_folder(std::string_view base, std::span<const std::string_view> append) {
  std::string text(base);
  for (const std::string_view part : append) text = join_game_path(text, part);
  std::error_code error;
  // The drives of a data folder named relatively lie in the current folder.
  const std::filesystem::path drives = std::filesystem::absolute(sim_drives_folder(), error);
  if (error) return {};
  return sim_drive_path(drives, text).value_or(std::filesystem::path());
}

}  // namespace tarvex::engine
