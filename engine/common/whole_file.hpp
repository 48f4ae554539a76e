#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tarvex {

// The whole content of a file; nothing when it cannot be opened or read
// (missing, locked, a folder).
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace tarvex
