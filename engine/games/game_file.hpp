#pragma once

#include <string_view>

namespace tarvex::engine {

// Whether the path names an existing file: a folder does not count, nor a
// path whose attributes cannot be read.
bool is_existing_file(std::string_view path);

}  // namespace tarvex::engine
