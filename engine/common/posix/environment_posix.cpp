/*
 * Looks a variable up with getenv and copies its text out, answering nothing when the bytes are
 * not valid UTF-8.
 */
#include <cstdlib>

#include "engine/common/environment.hpp"
#include "engine/common/utf8.hpp"

namespace tarvex {

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  std::string text(value);
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

}  // namespace tarvex
