/*
 * Starts another copy of the running program and hands back an object that can kill and reap it.
 * pid_ is the shared state: above zero the child is still to be waited for, and wait() sets it to
 * -1.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/test_support/child_process.hpp"

extern char** environ;

namespace tarvex::testing {
namespace {

class PosixChild final : public ChildProcess {
 public:
  explicit PosixChild(pid_t pid) : pid_(pid) {}
  ~PosixChild() override {
    if (pid_ > 0) {
      kill();
      wait();
    }
  }
  void kill() override {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }
  int wait() override {
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Once reaped, the number may go to another process, so later calls must not signal it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start_self(const std::vector<std::string>& arguments) {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return nullptr;
  self[length] = '\0';
  std::vector<std::string> owned{self};
  owned.insert(owned.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // Pointers are taken after owned stops growing, since growth could move the strings.
  for (std::string& arg : owned) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) return nullptr;
  return std::make_unique<PosixChild>(pid);
}

}  // namespace tarvex::testing
