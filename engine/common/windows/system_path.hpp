#pragma once

#include <string>
#include <string_view>

namespace tarvex {

// The full path of a file in the Windows system folder (System32), so that a
// system DLL is never looked up along the search path; empty when the folder
// cannot be read.
std::wstring system_file_path(std::wstring_view file_name);

}  // namespace tarvex
