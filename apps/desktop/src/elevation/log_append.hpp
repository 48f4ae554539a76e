#pragma once

#include <filesystem>
#include <string_view>

namespace tarvex::app {

// Appends the bytes to the file in one write, creating it when missing, and
// sharing it for read, write and delete. False on any failure.
bool append_to_file(const std::filesystem::path& path, std::string_view bytes) noexcept;

}  // namespace tarvex::app
