#pragma once

#include "apps/desktop/shell/command.hpp"

namespace tarvex::shell {

// Runs a permitted shell operation ("plugin:area|operation") on the main
// thread and answers it. The page calls window hide and minimise (argument
// `label`), start_dragging and internal_toggle_maximize (the calling
// window) and the version query; the window and application queries answer
// too. A permitted operation this shell does not offer is rejected with
// "Command {name} is not available in this shell".
void run_shell_operation(App& app, Invoke& call);

}  // namespace tarvex::shell
