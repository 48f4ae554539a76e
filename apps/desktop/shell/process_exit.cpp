/*
 * _Exit runs no exit handlers and need not flush buffers, so the C++ and C streams are emptied
 * first.
 */
#include "apps/desktop/shell/process_exit.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace tarvex::shell {

void end_process(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

void fatal_error(std::string_view text) {
  std::fprintf(stderr, "fatal: %.*s\n", static_cast<int>(text.size()), text.data());
  end_process(101);
}

}  // namespace tarvex::shell
