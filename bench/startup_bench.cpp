// Start-up of the Linux program on the simulated machine: the time from the
// process start to the first answered dashboard_status over the loopback
// server (median of repeated starts, each in a fresh data folder), and the
// back end process's peak resident memory.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apps/desktop/shell/test_support/http_client.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tarvex::shell::testing::ipc_call;
using tarvex::shell::testing::parse_start_url;

// An odd count gives the median a true middle sample: index 7 of 15.
constexpr int k_starts = 15;

// The two figures are filled at different times: ms_to_status at the first good answer, peak_kib
// only once the process has ended.
struct Start {
  double ms_to_status = 0;
  long peak_kib = 0;
};

// Starts the program, reads its address line from a pipe on its standard output, polls until the
// status call succeeds, then stops and reaps it. The result is empty when the pipe fails, the line
// cannot be parsed or no 200 comes in time.
std::optional<Start> one_start(const fs::path& data) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  // Built before the fork and kept until execve, because envp holds pointers into these strings.
  const std::string appdata = "APPDATA=" + data.string();
  const std::string localappdata = "LOCALAPPDATA=" + data.string();
  const auto started = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    char* argv[] = {const_cast<char*>(TARVEX_PROGRAM_PATH), nullptr};
    // This list replaces the inherited environment, so the program sees these three variables and
    // nothing else from the caller.
    char* envp[] = {const_cast<char*>(appdata.c_str()), const_cast<char*>(localappdata.c_str()),
                    const_cast<char*>("TARVEX_BROWSER=none"), nullptr};
    ::execve(TARVEX_PROGRAM_PATH, argv, envp);
    ::_exit(127);
  }
  ::close(fds[1]);
  // The parent has closed its own write end, so a child that exits without printing a line gives
  // end of file here and not an endless wait.
  std::string line;
  char c = 0;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  unsigned short port = 0;
  std::string token;
  std::optional<Start> result;
  if (parse_start_url(line, port, token)) {
    // Counted from before the fork, so time spent waiting for the address line uses up part of the
    // 20 seconds.
    const auto deadline = started + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      // Any other status means another try after a short sleep, so the measured time can run over
      // by about one sleep and one call.
      if (ipc_call(port, token, "dashboard_status").status == 200) {
        result = Start{std::chrono::duration<double, std::milli>(Clock::now() - started).count(), 0};
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  // wait4 both reaps the child and fills in its resource use, which is why the peak is copied into
  // the result only afterwards.
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  ::close(fds[0]);
  if (result) result->peak_kib = usage.ru_maxrss;
  return result;
}

// Takes a copy, so sorting leaves the caller's vector in order. The input must not be empty; an
// even count gives the upper middle, index 2 of 4.
template <class T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  std::vector<double> times;
  std::vector<long> peaks;
  for (int i = 0; i < k_starts; ++i) {
    const fs::path data = fs::temp_directory_path() / ("tarvex-startup-bench-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(i));
    fs::create_directories(data);
    const std::optional<Start> start = one_start(data);
    fs::remove_all(data);
    // One failed start ends the run, so the summary is printed only from a full set of samples.
    if (!start) {
      std::printf("start %d: no dashboard_status answer within 20 s\n", i + 1);
      return 1;
    }
    times.push_back(start->ms_to_status);
    peaks.push_back(start->peak_kib);
  }
  std::printf("start-up to first dashboard_status: median %.1f ms, min %.1f ms, max %.1f ms over %d starts\n",
              median(times), *std::min_element(times.begin(), times.end()),
              *std::max_element(times.begin(), times.end()), k_starts);
  // ru_maxrss is in KiB on Linux, so 51,200 prints as 50.0 MiB.
  std::printf("back end peak resident memory: median %.1f MiB, max %.1f MiB\n", median(peaks) / 1024.0,
              *std::max_element(peaks.begin(), peaks.end()) / 1024.0);
  return 0;
}
