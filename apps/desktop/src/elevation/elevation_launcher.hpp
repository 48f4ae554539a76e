#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.hpp"

namespace tarvex::app {

// The platform's side of the elevated relaunch. Neither operation throws.
class ElevationLauncher {
 public:
  virtual ~ElevationLauncher() = default;
  // The running program's own file, as the operating system reports it for
  // this process (never taken from an argument or the environment); or the
  // system's error text.
  virtual Result<std::filesystem::path> own_program() = 0;
  // Starts the program with the verb "runas" and the parameters, showing the
  // consent prompt, and answers what ShellExecuteW returned (above 32: the
  // elevated copy started). Initialises COM for the calling thread.
  virtual std::int64_t run_as(const std::filesystem::path& program, std::string_view parameters) = 0;
};

// The Windows launcher (ShellExecuteW with "runas" on GetModuleFileNameW's
// path). The Linux build has no consent prompt: its launcher answers 5, as
// Windows does when the user declines.
std::unique_ptr<ElevationLauncher> make_elevation_launcher();

// A launcher that answers what a test arranges and records each call.
class SimElevationLauncher final : public ElevationLauncher {
 public:
  struct Call {
    std::filesystem::path program;
    std::string parameters;
  };

  Result<std::filesystem::path> own_program() override;
  std::int64_t run_as(const std::filesystem::path& program, std::string_view parameters) override;

  // What the next calls answer: a non-empty program error makes own_program
  // fail with it; `throws` makes run_as throw.
  void set_program(std::filesystem::path program);
  void set_program_error(std::string text);
  void set_answer(std::int64_t answer);
  void set_throws(bool throws);

  std::vector<Call> calls() const;

 private:
  mutable std::mutex lock_;  // guards every member below
  std::filesystem::path program_ = "C:\\Program Files\\Tarvex\\tarvex.exe";
  std::string program_error_;
  std::int64_t answer_ = 42;
  bool throws_ = false;
  std::vector<Call> calls_;
};

}  // namespace tarvex::app
