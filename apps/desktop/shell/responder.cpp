#include "apps/desktop/shell/responder.hpp"

#include <atomic>
#include <exception>
#include <utility>

namespace tarvex::shell {

struct Responder::State {
  std::string command;
  Deliver deliver;
  std::atomic<bool> answered{false};

  void answer(bool ok, std::string text) {
    if (answered.exchange(true)) return;
    try {
      deliver(ok, std::move(text));
    } catch (...) {
      // The transport is gone; there is nobody left to tell.
    }
  }

  ~State() {
    if (!answered.load()) answer(false, Json("command " + command + " ended without an answer").dump());
  }
};

Responder::Responder(std::string command, Deliver deliver) : state_(std::make_shared<State>()) {
  state_->command = std::move(command);
  state_->deliver = std::move(deliver);
}

void Responder::resolve(const Json& value) const {
  std::string text;
  try {
    text = value.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const std::exception& error) {
    reject(error.what());
    return;
  }
  state_->answer(true, std::move(text));
}

void Responder::reject(std::string_view text) const {
  // Rejection texts come from our own code; a stray invalid byte must not
  // lose the answer, so it is replaced rather than refused.
  state_->answer(false, Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool Responder::answered() const { return state_->answered.load(); }

}  // namespace tarvex::shell
