#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "apps/desktop/shell/assets.hpp"
#include "apps/desktop/shell/responder.hpp"
#include "engine/common/result.hpp"

namespace tarvex::shell {

// A call that passed the Host and token checks: the decoded command name,
// the request body (the JSON arguments, not yet parsed) and its responder.
using CallSink = std::function<void(std::string command, std::string body, Responder responder)>;

// The loopback HTTP server of the page: 127.0.0.1 on `preferred_port` when
// that one is free (the page's origin, and so its local storage, stays the
// same from one start to the next), else on a free port; one thread of its
// own, so a long main-thread command never stops the page's files or other
// answers. The wire rules are written in application.hpp.
class IpcServer {
 public:
  static Result<std::unique_ptr<IpcServer>> start(AssetTable assets, std::string token, CallSink sink,
                                                  std::optional<unsigned short> preferred_port = std::nullopt);
  virtual ~IpcServer() = default;

  virtual unsigned short port() const = 0;
  // Stops accepting and closes the connections; answers given later are
  // dropped. Safe to call twice.
  virtual void stop() = 0;
};

inline constexpr const char* k_token_header = "X-Tarvex-Token";
inline constexpr const char* k_ipc_prefix = "/ipc/";

// 32 bytes from the system's cryptographic random source as 64 lower-case
// hexadecimal digits; an error when the source fails.
Result<std::string> make_ipc_token();

// Compares in time that does not depend on where the texts differ.
bool tokens_equal(std::string_view expected, std::string_view given);

// Percent-decoding of a URL path segment; nothing for a bad escape, a
// decoded NUL, or text that is not valid UTF-8.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace tarvex::shell
