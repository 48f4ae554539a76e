#pragma once

#include <optional>
#include <string>

namespace tarvex {

// The variable's value as UTF-8; nothing when it is unset or not valid Unicode.
std::optional<std::string> environment_variable(const char* name);

}  // namespace tarvex
