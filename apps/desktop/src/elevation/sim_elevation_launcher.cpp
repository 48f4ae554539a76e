/*
 * Plays a launcher with scripted answers: the setters choose what own_program and run_as give, and
 * each run_as is recorded for calls. One mutex guards the settings and the record, so one thread
 * may change them while another launches.
 */
#include <stdexcept>

#include "apps/desktop/src/elevation/elevation_launcher.hpp"

namespace tarvex::app {

Result<std::filesystem::path> SimElevationLauncher::own_program() {
  std::lock_guard guard(lock_);
  // A non-empty error text wins over the program; setting it empty again brings the program back.
  if (!program_error_.empty()) return Error{program_error_};
  return program_;
}

std::int64_t SimElevationLauncher::run_as(const std::filesystem::path& program, std::string_view parameters) {
  std::lock_guard guard(lock_);
  // Recorded before the throw, so a relaunch that fails by exception still shows in calls.
  calls_.push_back(Call{program, std::string(parameters)});
  if (throws_) throw std::runtime_error("simulated relaunch failure");
  return answer_;
}

void SimElevationLauncher::set_program(std::filesystem::path program) {
  std::lock_guard guard(lock_);
  program_ = std::move(program);
}

void SimElevationLauncher::set_program_error(std::string text) {
  std::lock_guard guard(lock_);
  program_error_ = std::move(text);
}

void SimElevationLauncher::set_answer(std::int64_t answer) {
  std::lock_guard guard(lock_);
  answer_ = answer;
}

void SimElevationLauncher::set_throws(bool throws) {
  std::lock_guard guard(lock_);
  throws_ = throws;
}

std::vector<SimElevationLauncher::Call> SimElevationLauncher::calls() const {
  std::lock_guard guard(lock_);
  return calls_;
}

}  // namespace tarvex::app
