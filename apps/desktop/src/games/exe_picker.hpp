#pragma once

#include <optional>
#include <string>

namespace tarvex::app::games {

// Asks the user for a game's executable and blocks until the answer: the
// chosen path, or nothing when the user cancelled or the dialog failed. On
// Windows the open-file dialog runs on a short-lived thread of its own in a
// single-threaded apartment (the caller's thread may already be in the
// multithreaded one). On Linux the answer is TARVEX_PICK_FILE: a path, or
// empty (or unset) for a cancelled dialog.
std::optional<std::string> pick_game_exe();

// Cancels every dialog pick_game_exe has open, so no thread stays blocked on
// one when the program ends. Returns once none is open any more.
void cancel_game_exe_picks();

}  // namespace tarvex::app::games
