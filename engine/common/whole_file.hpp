#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "engine/common/result.hpp"

namespace tarvex {

// The whole content of a file, or why it could not be opened or read:
// "{system message} (os error {code})", or "not a regular file" for a
// folder or a device.
Result<std::string> read_file_bytes(const std::filesystem::path& path);

// read_file_bytes for callers to whom every failure means the same (missing,
// locked, a folder): nothing then.
inline std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  Result<std::string> bytes = read_file_bytes(path);
  if (!bytes) return std::nullopt;
  return std::move(bytes).value();
}

}  // namespace tarvex
