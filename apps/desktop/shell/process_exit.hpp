#pragma once

#include <string_view>

namespace tarvex::shell {

// Flushes the standard streams and ends the process at once with the code:
// no static destructors run while detached threads may still use them.
[[noreturn]] void end_process(int code);

// A failure the program cannot go on from: the text on the standard error
// stream, then exit code 101 (the code a fatal error has always had here).
[[noreturn]] void fatal_error(std::string_view text);

}  // namespace tarvex::shell
