#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/common/whole_file.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"

namespace tarvex::engine {

// The whole content of a record of a past outcome; nothing when it cannot be
// read or is past its cap.
inline std::optional<std::string> read_state_file(const std::filesystem::path& path) {
  return read_whole_file(path, k_max_state_file_bytes);
}

}  // namespace tarvex::engine
