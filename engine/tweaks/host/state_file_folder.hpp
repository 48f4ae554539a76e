#pragma once

#include <filesystem>
#include <optional>

namespace tarvex::engine {

// For tests: the folder the state file table's files are found in instead of
// the data folder (nothing: the data folder again). A reader that finds its
// file by another path than the table's then finds nothing there.
void set_state_file_folder(std::optional<std::filesystem::path> folder);

}  // namespace tarvex::engine
