#pragma once

#include <string>
#include <vector>

namespace tarvex::shell {

// The process's command line as UTF-8 texts, the program path first.
std::vector<std::string> process_arguments();

// The program file's full path, UTF-8.
std::string program_path();

// The current directory, UTF-8; empty when it cannot be read.
std::string current_directory();

}  // namespace tarvex::shell
