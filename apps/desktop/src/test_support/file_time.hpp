#pragma once

#include <cstdint>
#include <filesystem>

namespace tarvex::app::testing {

// Sets the file's last-write time to the given Unix seconds.
void set_file_time_unix(const std::filesystem::path& path, std::int64_t seconds);

}  // namespace tarvex::app::testing
