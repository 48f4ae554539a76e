#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/json/strict_json.hpp"

namespace tarvex::shell {

using Json = json::Json;

// The answer of one call, exactly once: a JSON value (the call succeeds) or
// a rejection text (sent to the page as a JSON string). Copies share one
// answer, so a handler can copy the responder into a task and answer from
// any thread. The first answer wins; later ones are ignored. When the last
// copy goes away unanswered, the call is rejected with
// "command {name} ended without an answer", so a page never waits forever.
class Responder {
 public:
  // What reaches the transport: ok, and the answer as compact JSON text.
  using Deliver = std::function<void(bool ok, std::string json_text)>;

  Responder(std::string command, Deliver deliver);

  // Sends the value. A value that cannot be written as JSON (a string that
  // is not valid UTF-8) rejects the call with the JSON writer's error text.
  void resolve(const Json& value) const;
  void reject(std::string_view text) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tarvex::shell
