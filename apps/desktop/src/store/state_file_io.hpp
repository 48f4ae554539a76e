#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "engine/common/whole_file.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::app {

// The file's last-write time in Unix seconds; nothing when the file system
// gives none or the time lies before 1970.
std::optional<std::int64_t> file_time_unix(const std::filesystem::path& path);

// The current Unix seconds; 0 when the clock is before 1970.
std::int64_t unix_now();

// The state files, each with a process-wide lock of its own (the application
// takes those of its own files).
using engine::StateFile;

// Serialises every save and every load-change-save of one state file within
// the process, so two commands changing the same file both keep their change.
// Loads need no lock: the atomic writer always leaves a whole file.
// The lock is re-entrant for its holder (a saver called inside it takes it
// again). It is a leaf: take it after any other lock of the program, and take
// no other lock, another state file's included, while holding it.
class StateFileLock {
 public:
  explicit StateFileLock(StateFile file);
  StateFileLock(const StateFileLock&) = delete;
  StateFileLock& operator=(const StateFileLock&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> lock_;
};

}  // namespace tarvex::app
