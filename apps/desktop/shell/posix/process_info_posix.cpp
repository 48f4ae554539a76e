/*
 * Reads the process's own arguments and executable path from Linux's /proc; either result is empty
 * when its entry cannot be read.
 */
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "apps/desktop/shell/process_info.hpp"

namespace tarvex::shell {

std::vector<std::string> process_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < bytes.size()) {
    // A NUL ends each argument, and empty ones are kept: a, NUL, NUL, b, NUL gives a, an empty
    // string and b.
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    args.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

std::string program_path() {
  char buffer[4096];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  // readlink writes no terminating NUL, so the length bounds the string.
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace tarvex::shell
