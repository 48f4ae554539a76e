#include "apps/desktop/shell/autostart.hpp"

namespace tarvex::shell {

// The quotes keep a program path with blanks in one piece; the arguments are appended exactly as
// given.
std::string autostart_command(const std::string& program_path, const std::vector<std::string>& args) {
  std::string command = "\"" + program_path + "\"";
  for (const std::string& arg : args) command += " " + arg;
  return command;
}

}  // namespace tarvex::shell
