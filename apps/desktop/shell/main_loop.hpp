#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace tarvex::shell {

// The platform event loop of the main thread. Posted tasks run on it in
// order, one at a time, between the platform's own events (window and tray
// messages on Windows, signals on Linux). It belongs to the thread that made
// it: run() must be called there.
class MainLoop {
 public:
  virtual ~MainLoop() = default;
  // Any thread; tasks posted before run() wait for it.
  virtual void post(std::function<void()> task) = 0;
  // Runs until quit(); answers the code given to quit.
  virtual int run() = 0;
  // Any thread; the loop stops after the task it is running.
  virtual void quit(int code) = 0;
  virtual bool on_loop_thread() const = 0;
  // Linux: SIGINT and SIGTERM call this on the loop thread (once; a second
  // signal ends the process the default way). Windows: never called.
  virtual void set_quit_signal_handler(std::function<void()> handler) = 0;
};

// `instance_name` names the loop's message window on Windows, which a
// second start of the program finds; unused on Linux.
std::unique_ptr<MainLoop> make_main_loop(std::string_view instance_name);

}  // namespace tarvex::shell
