#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/common/result.hpp"

namespace tarvex::shell {

// How the program registers itself to start at the user's logon.
struct AutostartConfig {
  std::string app_name = "Tarvex";
  std::vector<std::string> args = {"--minimized"};
};

// The start-with-Windows component: one per application. Each operation can
// fail with an error text; none throws. Thread-safe.
class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual Status enable() = 0;
  virtual Status disable() = 0;
  virtual Result<bool> is_enabled() = 0;
};

// The platform's component for this program file. Windows: the value
// `app_name` under HKCU\Software\Microsoft\Windows\CurrentVersion\Run holding
// the quoted program path and the arguments; a "disabled" mark that Task
// Manager leaves under ...\Explorer\StartupApproved\Run is cleared by
// enable and counts as off for is_enabled. Linux, which has no logon list of
// its own here: the same command line in the file "{app_name}.autostart" in
// the data folder.
std::unique_ptr<Autostart> make_autostart(const AutostartConfig& config);

// The command line the registration starts: the quoted program path, then
// the arguments, each separated by one blank.
std::string autostart_command(const std::string& program_path, const std::vector<std::string>& args);

}  // namespace tarvex::shell
