#pragma once

namespace tarvex::engine {

// Closed once the program starts quitting: from then on no operation changes
// the machine except the quit path's own restores. Without it a task still
// queued behind a lock (a reconciliation, a boost) would apply again what the
// quit path has just put back, and the program would end with tweaks on.
// Each change checks it under the lock that guards that change, so a change
// that got the lock first is finished before the quit path restores it.
void close_quit_gate();
bool quit_gate_closed();

// Opens it again: for tests that share one process.
void reopen_quit_gate();

}  // namespace tarvex::engine
