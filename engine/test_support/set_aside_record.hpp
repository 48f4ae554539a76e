/*
 * Collects what the engine leaves behind for a test to check: diagnostic lines, caught in memory
 * through the engine's sink, and set-aside copies of a state file, read back from disk.
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/diagnostics.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::testing {

// Records the engine's diagnostic lines while it lives.
class DiagnosticLines {
 public:
  DiagnosticLines() {
    // The sink holds this object's address, which a copy would not share; the destructor clears
    // the sink and does not bring back an earlier one.
    engine::set_diagnostics_sink([this](std::string_view line) {
      const std::lock_guard guard(lock_);
      lines_.emplace_back(line);
    });
  }
  DiagnosticLines(const DiagnosticLines&) = delete;
  DiagnosticLines& operator=(const DiagnosticLines&) = delete;
  ~DiagnosticLines() { engine::set_diagnostics_sink({}); }

  std::vector<std::string> lines() const {
    const std::lock_guard guard(lock_);
    return lines_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
};

// The contents of the copies of the state file that were set aside beside it
// ("{stem}-unreadable-..."), in name order.
inline std::vector<std::string> set_aside_copies(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> names;
  std::error_code code;
  // For state.json the prefix is "state-unreadable-", which the state file's own name does not
  // match.
  const std::string prefix = path_to_utf8(file.stem()) + "-unreadable-";
  // With the error code, a folder that cannot be opened gives no entries and so an empty result.
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), code)) {
    if (path_to_utf8(entry.path().filename()).starts_with(prefix)) names.push_back(entry.path());
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> contents;
  for (const std::filesystem::path& name : names) contents.push_back(read_file(name));
  return contents;
}

}  // namespace tarvex::testing
