#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "apps/desktop/shell/application.hpp"
#include "apps/desktop/src/program/loop_clock.hpp"
#include "apps/desktop/src/program/program_services.hpp"

namespace tarvex::app {

inline constexpr std::chrono::seconds k_watchdog_delay{15};
inline constexpr std::chrono::seconds k_maintenance_period{60};
inline constexpr std::chrono::seconds k_reconcile_period{600};
inline constexpr std::chrono::seconds k_tooltip_period{2};
inline constexpr const char* k_main_tray = "main-tray";
inline constexpr const char* k_plain_tooltip = "Tarvex";

// After 15 seconds, shows window "main" when it exists and is not visible
// (or its visibility cannot be told).
void window_watchdog(shell::App& app, LoopClock& clock);

// Reconciles the groups once, as a task.
void startup_reconcile(shell::App& app, ProgramServices& services);

// Every 60 seconds, the first pass 60 seconds from now: the memory purge when
// elevated and the islc switch and the memory test say so, the game's process
// tuning again, and the groups' reconciliation on the first pass and then
// whenever 600 seconds have passed since the last one. Never ends.
void maintenance_loop(ProgramServices& services, LoopClock& clock);

// The tooltip thread's loop: every 2 seconds one auto-boost step, then the
// tray's tooltip set when its text differs from the last one decided.
void tray_tooltip_loop(shell::App& app, ProgramServices& services, LoopClock& clock);

// Starts tray_tooltip_loop on a detached thread; a thread that cannot be made
// is fatal ("failed to spawn thread").
void spawn_tray_tooltip_thread(shell::App& app, ProgramServices& services, LoopClock& clock);

}  // namespace tarvex::app
