#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/shell/main_loop.hpp"

namespace tarvex::shell {

// Keeps one running instance per user. Held by the first instance for its
// whole life.
class SingleInstanceGuard {
 public:
  virtual ~SingleInstanceGuard() = default;
  // This instance is ending: from here on a later start is not taken (its
  // callback would never run) but waits for this instance to end and then
  // runs itself. Any thread.
  virtual void begin_quit() = 0;
};

// A later start's arguments and working directory, reaching the first
// instance; called on its main loop.
using ForwardedStart = std::function<void(std::vector<std::string> args, std::string cwd)>;

// The line a later start that was taken prints on standard output before it
// ends (the page's address, when no window of the first instance can be
// opened), or an empty text for none; called on the first instance's main
// loop as it takes the start.
using StartReply = std::function<std::string()>;

// Either takes the guard named `name` (this is the first instance) or hands
// this start's arguments and directory to the instance that holds it and
// ends the process with exit code 0 once that instance took them, printing
// that instance's reply first. When the holder is ending, waits for it to end
// and takes the guard. A guard that cannot be taken or asked within a minute
// ends the start saying why (exit code 101). Windows: a named mutex and a
// message to the first instance's loop window, whose reply comes back as a
// message to this start's; Linux: a lock file in the data folder and a local
// socket.
std::unique_ptr<SingleInstanceGuard> acquire_single_instance(std::string_view name, MainLoop& loop,
                                                             ForwardedStart on_forward, StartReply reply = {});

}  // namespace tarvex::shell
