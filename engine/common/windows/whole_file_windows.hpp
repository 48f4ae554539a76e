#pragma once

#include <filesystem>

#include "engine/common/windows/unique_handle.hpp"

namespace tarvex {

// Opens a file for reading with read, write and delete sharing, so that an
// atomic replace by another thread or process goes through while it is open.
// No handle when the file cannot be opened.
UniqueHandle open_for_shared_read(const std::filesystem::path& path);

}  // namespace tarvex
