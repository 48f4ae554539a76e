#pragma once

#include <span>
#include <string_view>

#include "engine/common/result.hpp"

namespace tarvex::shell {

// Where a call comes from: the program's own page, or anything else.
enum class CallOrigin { local, remote };

// One granted shell operation: its full name, the window label it is
// granted to (an exact match) and the origin it must come from.
struct AclRow {
  std::string_view command;
  std::string_view window;
  CallOrigin origin;
};

// The shell operations the page in window "main" may call.
std::span<const AclRow> allowed_shell_commands();

// Whether a shell operation ("plugin:" name) may run for this window and
// origin; refused with "Command {name} not allowed by ACL".
Status check_shell_command(std::string_view command, std::string_view window, CallOrigin origin);

}  // namespace tarvex::shell
