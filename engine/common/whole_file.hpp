#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "engine/common/result.hpp"

namespace tarvex {

// Every file read whole has a cap far above anything real of its kind, so a
// file grown by another program (or a hostile one) cannot take the memory or
// the minutes its parse would.

// The file's first bytes, at most `max_bytes` + 1 of them, or why it could not
// be opened or read: "{system message} (os error {code})", or "not a regular
// file" for a folder or a device. A file longer than `max_bytes` answers more
// than `max_bytes` bytes, so the caller tells it apart by its length without
// reading it all.
Result<std::string> read_file_head(const std::filesystem::path& path, std::size_t max_bytes);

// The text of a file longer than its cap: what a read of it answers.
inline std::string file_past_cap_text(std::size_t max_bytes) {
  return "larger than " + std::to_string(max_bytes) + " bytes";
}

// The whole content of a file of at most `max_bytes` bytes, or why it could
// not be read; a longer file answers file_past_cap_text.
inline Result<std::string> read_file_bytes(const std::filesystem::path& path, std::size_t max_bytes) {
  Result<std::string> bytes = read_file_head(path, max_bytes);
  if (bytes && bytes->size() > max_bytes) return Error{file_past_cap_text(max_bytes)};
  return bytes;
}

// read_file_bytes for callers to whom every failure means the same (missing,
// locked, a folder, past its cap): nothing then.
inline std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::size_t max_bytes) {
  Result<std::string> bytes = read_file_bytes(path, max_bytes);
  if (!bytes) return std::nullopt;
  return std::move(bytes).value();
}

}  // namespace tarvex
