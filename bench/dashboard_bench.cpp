// Times build_dashboard_status on the simulated desktop machine and counts
// the host operations one call makes, beside the number of distinct machine
// values the record is built from (the floor a call cannot go below).

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/desktop/src/app_context.hpp"
#include "apps/desktop/src/dashboard/dashboard_status.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "bench/counting_host.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/sim/sim_lighting.hpp"
#include "engine/sim/sim_memory_lists.hpp"
#include "engine/sim/sim_restore_point.hpp"
#include "engine/sim/sim_timer.hpp"

namespace {

using Clock = std::chrono::steady_clock;
// Must stay above zero, since the report reads the front and the middle of the sorted times.
constexpr int k_calls = 2000;

}  // namespace

int main() {
  using namespace tarvex;
  // A string and not a path, because mkdtemp overwrites the six X characters in place with the
  // name it chose.
  std::string base_template = (std::filesystem::temp_directory_path() / "tarvex-dash-XXXXXX").string();
  if (!::mkdtemp(base_template.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  // Taken only after mkdtemp has succeeded, so it holds the real folder name. The variables are
  // set before the context is built and the preferences are saved.
  const std::filesystem::path base = base_template;
  ::setenv("APPDATA", base.c_str(), 1);
  ::setenv("LOCALAPPDATA", base.c_str(), 1);

  engine::SimHost machine = engine::SimHost::desktop();
  bench::CountingHost host(machine);
  engine::SimTimer timer;
  engine::SimMemoryLists memory;
  engine::SimRestorePoints restore_points;
  // Built on the machine itself and not on the counting host, so what it asks of the machine is
  // not counted.
  engine::SimLighting lighting(machine);
  app::AppContext context(host, timer, memory, restore_points, lighting);

  app::GroupPrefs prefs;
  prefs[engine::GroupId::timer] = prefs[engine::GroupId::game_mode] = true;
  (void)app::save_group_prefs(prefs);
  (void)app::save_timer_pref(engine::TimerChoice::OneMs);

  // Runs before the reset, so its operations are printed on their own and kept out of the figures
  // for one call.
  app::warm_device_profile(context);
  std::printf("warm-up (device profile and facts): %zu host operations\n", host.calls());

  host.reset();
  const app::DashboardStatus first = app::build_dashboard_status(context).value();
  // Both figures are read before the timed loop, which goes on counting through the same host.
  const std::size_t calls = host.calls();
  const std::size_t distinct = host.distinct();
  std::size_t tweaks = 0;
  for (const auto& group : first.groups) tweaks += group.tweaks.size();

  std::vector<double> micros;
  micros.reserve(k_calls);
  std::size_t sink = 0;
  for (int i = 0; i < k_calls; ++i) {
    // The interval includes the counting host's own key building and locking. The clock is read
    // again before push_back, and the status is destroyed after that, so neither is timed.
    const auto start = Clock::now();
    const app::DashboardStatus status = app::build_dashboard_status(context).value();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    // Printing this sum at the end keeps the results of the loop in use.
    sink += status.groups.size();
  }
  std::sort(micros.begin(), micros.end());

  std::printf("dashboard_status on the simulated desktop, %d calls (%zu group rows, %zu tweak rows)\n", k_calls,
              first.groups.size(), tweaks);
  // With 2000 sorted times the median is index 1000 and p90 is index 1800. Multiplying by 9 before
  // dividing by 10 avoids losing the remainder early.
  std::printf("  median %.1f us, p90 %.1f us, min %.1f us\n", micros[micros.size() / 2],
              micros[micros.size() * 9 / 10], micros.front());
  std::printf("  host operations per call: %zu   distinct machine values shown: %zu\n", calls, distinct);
  std::printf("  (%zu rows built)\n", sink);

  // The error code overload keeps a failed clean-up from throwing, so it does not change the exit
  // status.
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  return 0;
}
