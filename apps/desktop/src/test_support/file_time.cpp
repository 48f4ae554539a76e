/*
 * Sets a file's last-write time from Unix seconds, converting to the file clock by whichever means
 * the standard library offers.
 */
#include "apps/desktop/src/test_support/file_time.hpp"

#include <chrono>

namespace tarvex::app::testing {

void set_file_time_unix(const std::filesystem::path& path, std::int64_t seconds) {
  const std::chrono::sys_seconds system{std::chrono::seconds{seconds}};
#if defined(__cpp_lib_chrono) && __cpp_lib_chrono >= 201907L
  const auto file_time = std::chrono::clock_cast<std::chrono::file_clock>(system);
#else
  const auto file_time = std::chrono::file_clock::from_sys(system);
#endif
  // The converted time may have another tick than file_time_type, hence the explicit cast.
  std::filesystem::last_write_time(path, std::chrono::time_point_cast<std::filesystem::file_time_type::duration>(file_time));
}

}  // namespace tarvex::app::testing
