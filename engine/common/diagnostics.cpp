/*
 * Passes diagnostic lines to one process-wide sink, or drops them while none is set.
 */
#include "engine/common/diagnostics.hpp"

#include <mutex>
#include <utility>

namespace tarvex::engine {
namespace {

std::mutex g_sink_lock;  // guards g_sink; a leaf
std::function<void(std::string_view)> g_sink;

}  // namespace

void set_diagnostics_sink(std::function<void(std::string_view line)> sink) {
  const std::lock_guard guard(g_sink_lock);
  g_sink = std::move(sink);
}

void diagnostic_line(std::string_view line) {
  std::function<void(std::string_view)> sink;
  {
    const std::lock_guard guard(g_sink_lock);
    // Copied so that the sink runs unlocked and may itself log or replace the sink without
    // deadlock.
    sink = g_sink;
  }
  if (sink) sink(line);
}

}  // namespace tarvex::engine
