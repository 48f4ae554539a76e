#pragma once

#include "apps/desktop/src/app_context.hpp"

namespace tarvex::app::testing {

// The tray's quit of a program over `context`: the program's own quit path
// with its back end, on a shell built for it and never run. The quit gate is
// open again afterwards, as the next process finds it.
void quit_program(AppContext& context);

}  // namespace tarvex::app::testing
