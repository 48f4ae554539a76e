/*
 * Starts a browser process for the window, watches it and starts it again on demand, and finds
 * which browser is installed. The window operations change only the tracked state, except that
 * `show` also calls `load`, which starts the browser when none is running. A waiter thread reaps
 * each process and reports its end, unless `destroy` asked for it. `process_lock_` guards the
 * process fields that this thread shares with the callers.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "apps/desktop/shell/platform.hpp"
#include "engine/common/environment.hpp"

extern char** environ;

namespace tarvex::shell {
namespace {

// Window "main" on Linux: tracked state, with the browser process beside it.
// The browser's own window is left as the browser shows it; what the back
// end asks for is remembered and readable. A browser that has ended (the
// user closed it) is started again by show().
class PosixBrowserWindow final : public WindowBackend {
 public:
  PosixBrowserWindow(BrowserLaunch launch, std::function<void()> on_closed)
      : launch_(std::move(launch)), on_closed_(std::move(on_closed)) {}

  ~PosixBrowserWindow() override { destroy(); }

  Status load() override {
    std::lock_guard lock(process_lock_);
    // A failed launch is not tried again, and after `destroy` nothing starts.
    if (pid_ <= 0 && !destroyed_ && !launch_failed_) launch_browser();
    return {};
  }

  Status show() override {
    Status status = state_.show();
    (void)load();
    return status;
  }
  Status hide() override { return state_.hide(); }
  Status minimize() override { return state_.minimize(); }
  Status unminimize() override { return state_.unminimize(); }
  Status set_focus() override { return state_.set_focus(); }
  Status toggle_maximize() override { return state_.toggle_maximize(); }
  Result<bool> is_visible() override { return state_.visible(); }
  Result<bool> is_minimized() override { return state_.minimized(); }
  Result<bool> is_maximized() override { return state_.maximized(); }

  void closed_by_user() override { (void)state_.hide(); }

  void destroy() override {
    std::thread waiter;
    {
      std::lock_guard lock(process_lock_);
      // Set before the signal, so the waiter does not take this end for the user's. The join comes
      // after the lock is released, because the waiter needs the lock to record the end; joining
      // inside would deadlock.
      destroyed_ = true;
      if (pid_ > 0) ::kill(pid_, SIGTERM);
      waiter = std::move(waiter_);
    }
    if (waiter.joinable()) waiter.join();
  }

 private:
  // Holds process_lock_.
  void launch_browser() {
    if (!launch_.program) return;
    std::vector<std::string> owned{*launch_.program};
    owned.insert(owned.end(), launch_.args.begin(), launch_.args.end());
    std::vector<char*> argv;
    // `argv` points into the strings of `owned`, so `owned` must be complete before this loop and
    // unchanged until the spawn.
    for (std::string& arg : owned) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The browser's chatter must not mix with the address on our output.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so errno is not read. The callback runs with
    // `process_lock_` held and must not call `load`, `show` or `destroy` on this window.
    if (failed != 0) {
      launch_failed_ = true;
      if (launch_.on_unavailable) launch_.on_unavailable(*launch_.program + ": " + std::strerror(failed));
      return;
    }
    // The earlier waiter has already set `pid_` to -1, so it no longer needs the lock held here.
    if (waiter_.joinable()) waiter_.join();
    pid_ = pid;
    waiter_ = std::thread([this, pid] {
      int status = 0;
      // A signal can interrupt the wait; leaving then would mark a running browser as ended.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      bool by_user = false;
      {
        std::lock_guard lock(process_lock_);
        pid_ = -1;
        by_user = !destroyed_;
      }
      // Called without the lock but on the waiter thread, so it must not call `show` or `destroy`
      // directly: either could try to join this very thread.
      if (by_user && on_closed_) on_closed_();
    });
  }

  BrowserLaunch launch_;
  std::function<void()> on_closed_;
  TrackedWindowState state_;
  std::mutex process_lock_;  // guards the fields below
  pid_t pid_ = -1;
  bool destroyed_ = false;
  bool launch_failed_ = false;
  std::thread waiter_;
};

bool executable_in_path(const std::string& name, std::string& found) {
  const std::optional<std::string> path = environment_variable("PATH");
  if (!path) return false;
  std::size_t start = 0;
  // The `<=` lets a trailing colon count as an empty entry, which means the current folder:
  // `/bin:` has size 5, `start` becomes 5, and `./` plus the name is tried.
  while (start <= path->size()) {
    std::size_t end = path->find(':', start);
    if (end == std::string::npos) end = path->size();
    const std::string folder = path->substr(start, end - start);
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) {
      found = candidate;
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

std::unique_ptr<WindowBackend> make_window_backend(const WindowConfig&, BrowserLaunch launch,
                                                   std::function<void()> on_closed_by_user) {
  return std::make_unique<PosixBrowserWindow>(std::move(launch), std::move(on_closed_by_user));
}

std::optional<std::string> default_browser_program() {
  // The first one found wins, so the order is the preference.
  for (const char* name : {"chromium", "chromium-browser", "google-chrome", "microsoft-edge"}) {
    std::string found;
    if (executable_in_path(name, found)) return found;
  }
  return std::nullopt;
}

std::optional<std::string> browser_display_problem() {
  if (environment_variable("DISPLAY") || environment_variable("WAYLAND_DISPLAY")) return std::nullopt;
  return "no display";
}

}  // namespace tarvex::shell
