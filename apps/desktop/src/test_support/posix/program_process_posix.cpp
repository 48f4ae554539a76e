/*
 * Runs the program as a child process with its standard output on a pipe, and reads a simulated
 * machine's state back from a file. The constructor forks and execs, and the parent keeps the read
 * end, from which both line readers take their bytes. wait reaps the child and marks it exited;
 * the destructor kills and reaps a child not so marked.
 */
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "apps/desktop/src/test_support/program_process.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::app::testing {

ProgramProcess::ProgramProcess(const std::filesystem::path& data, std::vector<std::string> extra_env,
                               std::vector<std::string> args) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return;
  std::vector<std::string> env = {"APPDATA=" + data.string(), "LOCALAPPDATA=" + data.string(), "PATH=/usr/bin:/bin"};
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  // The first of two entries of one name wins: the default goes last.
  env.push_back("TARVEX_BROWSER=none");
  // argv[0] is the program's own path by convention, so the caller's arguments start at argv[1].
  args.insert(args.begin(), TARVEX_PROGRAM_PATH);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    std::vector<char*> envp;
    // The pointers refer into the strings of env, which must not change before execve.
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execve(TARVEX_PROGRAM_PATH, argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  out_ = pipe_fds[0];
}

ProgramProcess::~ProgramProcess() {
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
}

// Reads one byte at a time so that nothing after the newline is taken from the pipe. It blocks
// without limit, and end of output returns what came so far.
std::string ProgramProcess::first_line() {
  std::string line;
  char c = 0;
  while (out_ >= 0 && ::read(out_, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

std::optional<std::string> ProgramProcess::first_line_within(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string line;
  while (out_ >= 0) {
    // Rounded up: 0.4 ms left polls for 1 ms instead of counting as expired.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd ready{out_, POLLIN, 0};
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) return std::nullopt;
    char c = 0;
    // End of output before a newline gives nullopt, and the partial line is dropped.
    if (::read(out_, &c, 1) != 1) return std::nullopt;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return std::nullopt;
}

int ProgramProcess::stop(int signal, std::chrono::seconds limit) {
  send(signal);
  return wait(limit);
}

void ProgramProcess::send(int signal) { ::kill(pid_, signal); }

int ProgramProcess::wait(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A reaped pid can be reused, so the destructor must not signal it again.
      exited_ = true;
      // Death by a signal gives -1, as running out of time does.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

std::optional<engine::MachineState> machine_in(const std::filesystem::path& file) {
  const std::optional<engine::SimHost> host = engine::SimHost::from_json(tarvex::testing::read_file(file));
  if (!host) return std::nullopt;
  return host->state();
}

}  // namespace tarvex::app::testing
