#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvex::app {

// Seals a secret for the current user, so no file holds it readable: the
// user's data protection on Windows; on Linux, where the simulated machine
// stands in for Windows, a cipher under a key kept in that machine's file.
class KeyProtection {
 public:
  virtual ~KeyProtection() = default;
  // The sealed bytes; nothing when sealing fails.
  virtual std::optional<std::string> protect(std::string_view secret) = 0;
  // The secret; nothing when the bytes were not sealed for this user here,
  // or were changed.
  virtual std::optional<std::string> unprotect(std::string_view sealed) = 0;
};

}  // namespace tarvex::app
