/*
 * Turns file and clock times into whole Unix seconds, and gives each state file one process-wide
 * mutex, which a StateFileLock holds for its own lifetime.
 */
#include "apps/desktop/src/store/state_file_io.hpp"

#include <array>
#include <chrono>
#include <system_error>

namespace tarvex::app {
namespace {

std::recursive_mutex& state_file_mutex(StateFile file) {
  // A function-local static is built once, on first use, even when several threads arrive
  // together. The enum value is the index, so it must stay below k_state_file_count.
  static std::array<std::recursive_mutex, engine::k_state_file_count> mutexes;
  return mutexes[static_cast<std::size_t>(file)];
}

// clock_cast where the library has it (MSVC); older libstdc++ has only
// file_clock::to_sys. Both give system_clock time, floored to whole seconds.
std::int64_t unix_seconds_of(std::filesystem::file_time_type written) {
#if defined(__cpp_lib_chrono) && __cpp_lib_chrono >= 201907L
  const auto system = std::chrono::clock_cast<std::chrono::system_clock>(written);
#else
  const auto system = std::chrono::file_clock::to_sys(written);
#endif
  // floor rounds towards the past where a plain cast rounds towards zero: half a second before
  // 1970 gives -1, which file_time_unix refuses, and not 0.
  return static_cast<std::int64_t>(std::chrono::floor<std::chrono::seconds>(system.time_since_epoch()).count());
}

}  // namespace

std::optional<std::int64_t> file_time_unix(const std::filesystem::path& path) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  const std::int64_t seconds = unix_seconds_of(written);
  if (seconds < 0) return std::nullopt;
  return seconds;
}

std::int64_t unix_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch).count();
  return seconds > 0 ? static_cast<std::int64_t>(seconds) : 0;
}

StateFileLock::StateFileLock(StateFile file) : lock_(state_file_mutex(file)) {}

}  // namespace tarvex::app
