#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarvex {

// Paths travel as UTF-8 text through records and JSON; these convert at the
// edge so Windows paths with Persian or other non-ASCII names survive.
inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace tarvex
