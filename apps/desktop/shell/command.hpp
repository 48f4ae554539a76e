#pragma once

#include <functional>
#include <string>

#include "apps/desktop/shell/responder.hpp"

namespace tarvex::shell {

class App;

// One call of the page, as the shell hands it to the command handler.
struct Invoke {
  // The command name, exactly as the page sent it (URL-decoded UTF-8).
  std::string command;
  // The argument object; always a JSON object ({} when the page sent none).
  Json args;
  // The label of the calling window ("main").
  std::string window;
  // Answers the call once, from any thread (see Responder).
  Responder responder;
};

// The application's one command handler. It runs on the main thread (the
// event-loop thread) for every call whose name does not begin with
// "plugin:". It answers true when it knows the name: it then owns the call
// and answers it through the responder, at once (an inline command, on the
// main thread, before returning) or later from a task (copy the responder
// and move the arguments into the task). It answers false for a name it
// does not know, without touching the responder; the shell then rejects
// the call with "Command {name} not found". An exception that escapes the
// handler rejects the call with its text; it never reaches the event loop.
using CommandHandler = std::function<bool(App& app, Invoke& call)>;

}  // namespace tarvex::shell
