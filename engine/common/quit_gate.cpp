/*
 * Keeps the gate as one process-wide atomic flag, open at start, so any thread can read it without
 * a lock.
 */
#include "engine/common/quit_gate.hpp"

#include <atomic>

namespace tarvex::engine {
namespace {

std::atomic<bool> g_quit_gate_closed{false};

}  // namespace

void close_quit_gate() { g_quit_gate_closed.store(true); }

bool quit_gate_closed() { return g_quit_gate_closed.load(); }

void reopen_quit_gate() { g_quit_gate_closed.store(false); }

}  // namespace tarvex::engine
