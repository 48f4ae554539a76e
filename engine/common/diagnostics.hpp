#pragma once

#include <functional>
#include <string_view>

namespace tarvex::engine {

// Where the engine's diagnostic lines go. The program points it at its log at
// start; until then (and in tests that set none) a line is dropped. Any
// thread.
void set_diagnostics_sink(std::function<void(std::string_view line)> sink);
void diagnostic_line(std::string_view line);

}  // namespace tarvex::engine
