#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/shell/test_support/http_client.hpp"
#include "engine/sim/sim_host.hpp"

namespace tarvex::app::testing {

// The built program run with its data in `data`, no browser (unless
// `extra_env` names one), standard output piped, `args` after the program
// path; killed when still running at the end.
class ProgramProcess {
 public:
  explicit ProgramProcess(const std::filesystem::path& data, std::vector<std::string> extra_env = {},
                          std::vector<std::string> args = {});
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;
  ~ProgramProcess();

  // The first line of standard output: the start address.
  std::string first_line();
  // The same, or nothing when no whole line came within `limit`.
  std::optional<std::string> first_line_within(std::chrono::seconds limit);

  // Sends the signal and waits for the exit code (-1 on a timeout or a signal death).
  int stop(int signal, std::chrono::seconds limit = std::chrono::seconds(60));
  void send(int signal);
  // The exit code once the program ended (-1 on a timeout or a signal death).
  int wait(std::chrono::seconds limit);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
};

// The page's side of a running program: its port and token.
struct Page {
  unsigned short port = 0;
  std::string token;

  shell::testing::HttpReply call(const std::string& name, const std::string& body = "{}") const {
    return shell::testing::ipc_call(port, token, name, body);
  }
};

// The simulated machine kept in that file, or nothing when it holds none.
std::optional<engine::MachineState> machine_in(const std::filesystem::path& file);

}  // namespace tarvex::app::testing
