#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::engine {

struct ProgramRun {
  DWORD exit_code = 0;
  std::string output;  // raw bytes of standard output; empty unless captured
};

// One argument quoted so that the C runtime's command-line parser gives it
// back unchanged (spaces, tabs, quotes and backslashes before quotes).
std::wstring quote_argument(std::wstring_view argument);

// Runs a program of the system folder without a console window, with
// standard input and standard error on the null device and standard output
// captured (or also on the null device), and waits for it to end. Nothing
// when it cannot be started.
std::optional<ProgramRun> run_system_program(std::wstring_view file_name, const std::vector<std::wstring>& arguments,
                                             bool capture_output);

}  // namespace tarvex::engine
