/*
 * Runs the work behind the window: a single visibility check, a single reconciliation task, a
 * maintenance pass that re-arms its own timer, and a tooltip loop on a detached thread. Both loops
 * swallow what a pass throws, so one failure costs at most the rest of that pass. Tasks and thread
 * hold the app, services and clock by reference, so these must outlive them.
 */
#include "apps/desktop/src/program/background.hpp"

#include <memory>
#include <system_error>
#include <thread>

#include "apps/desktop/shell/process_exit.hpp"
#include "apps/desktop/src/program/main_window.hpp"

namespace tarvex::app {
namespace {

// The maintenance loop's own state; each pass re-arms the timer.
struct Maintenance : std::enable_shared_from_this<Maintenance> {
  Maintenance(ProgramServices& services, LoopClock& clock) : services(services), clock(clock) {}

  void arm() {
    // The pending task's shared pointer is all that keeps this object alive between passes, so arm
    // needs an object already owned by a shared_ptr.
    clock.after(k_maintenance_period, [self = shared_from_this()] {
      // A pass that fails in any way must not end the loop.
      try {
        self->pass();
      } catch (...) {
      }
      // Armed only after the pass has ended, so passes do not overlap and a slow one delays the
      // next.
      self->arm();
    });
  }

  void pass() {
    if (services.is_elevated() && services.islc_switched_on() && services.memory_needs_purge()) {
      services.purge_memory_lists();
    }
    if (services.has_active_game_rule()) services.tune_game_processes();
    const LoopClock::TimePoint now = clock.now();
    // Empty before the first pass, which is therefore due. After a reconciliation at 60 s the next
    // is due at 660 s, since 660 - 60 = 600.
    if (!last_reconcile || now - *last_reconcile >= k_reconcile_period) {
      // Noted before the call, so a reconciliation that throws waits a full period too.
      last_reconcile = now;
      services.reconcile_groups();
    }
  }

  ProgramServices& services;
  LoopClock& clock;
  std::optional<LoopClock::TimePoint> last_reconcile;
};

}  // namespace

void window_watchdog(shell::App& app, LoopClock& clock) {
  clock.after(k_watchdog_delay, [&app] {
    shell::Window* window = app.get_window(k_main_window);
    if (window == nullptr) return;
    const Result<bool> visible = window->is_visible();
    if (!visible || !*visible) show_main_window(app);
  });
}

void startup_reconcile(shell::App& app, ProgramServices& services) {
  app.runtime().spawn([&services] { services.reconcile_groups(); });
}

void maintenance_loop(ProgramServices& services, LoopClock& clock) {
  std::make_shared<Maintenance>(services, clock)->arm();
}

void tray_tooltip_loop(shell::App& app, ProgramServices& services, LoopClock& clock) {
  std::string remembered = k_plain_tooltip;
  while (clock.sleep_for(k_tooltip_period)) {
    try {
      services.auto_boost_tick();
      shell::TrayIcon* tray = app.tray_by_id(k_main_tray);
      // The remembered text stays as it was, so a change is still applied once the tray icon
      // exists.
      if (tray == nullptr) continue;
      std::string text = services.boost_tooltip_text().value_or(k_plain_tooltip);
      if (text == remembered) continue;
      remembered = text;
      (void)tray->set_tooltip(std::move(text));
    } catch (...) {
      // Nothing may end the thread; the next pass runs as usual.
    }
  }
}

void spawn_tray_tooltip_thread(shell::App& app, ProgramServices& services, LoopClock& clock) {
  try {
    std::thread([&app, &services, &clock] { tray_tooltip_loop(app, services, clock); }).detach();
  } catch (const std::system_error&) {
    shell::fatal_error("failed to spawn thread");
  }
}

}  // namespace tarvex::app
