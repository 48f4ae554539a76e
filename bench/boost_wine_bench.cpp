// Times boost_set on and then off against the machine it runs on, and splits
// the host's share of each by kind of call: registry, services, scheduled
// tasks, power, the rest of the host. What is left is the program's own work
// (state files, the restore point, the timer). Meant for Wine's prefix:
//   WINEPREFIX=build/windows/wineprefix cmake/wine-run.sh build/windows/bench/tarvex_bench_boost_wine.exe [rounds]
// On Windows it changes the machine as the boost does, and puts it back.

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "apps/desktop/src/app_context.hpp"
#include "apps/desktop/src/commands/tuning_commands.hpp"
#include "engine/device/windows/windows_restore_point.hpp"
#include "engine/lighting/windows/windows_lighting.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/tweaks/groups/windows/windows_memory_lists.hpp"
#include "engine/tweaks/groups/windows/windows_timer.hpp"
#include "engine/tweaks/host/windows/windows_host.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The values index both the tallies and k_kind_names, so the names must stay in this order and a
// new kind goes before kind_count, which is the size of both arrays.
enum Kind { registry, services, tasks, power, other_host, kind_count };
constexpr std::array<const char*, kind_count> k_kind_names = {"registry", "services", "scheduled tasks", "power",
                                                              "other host calls"};

// The cost of one kind of call since the tallies were last taken.
struct Tally {
  std::size_t calls = 0;
  Clock::duration time{};
};

// Passes every operation on and adds its time to its kind.
class TimingHost final : public tarvex::testing::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;

  // Defined before the operations, which deduce their answer from it.
  template <class Call>
  auto timed(Kind kind, Call call) {
    // The clock covers the inner call alone: the lock is taken after the time is measured, so
    // waiting for another thread's tally is not charged to the host. The answer is held in a
    // variable while the tally is updated, which is why every operation passed here has to return
    // a value.
    const auto start = Clock::now();
    auto result = call();
    const auto spent = Clock::now() - start;
    std::lock_guard lock(tallies_lock_);
    ++tallies_[kind].calls;
    tallies_[kind].time += spent;
    return result;
  }

  // Copies and empties the tallies under one lock, so each finished call lands in exactly one
  // report, even when another thread is calling the host.
  std::array<Tally, kind_count> take() {
    std::lock_guard lock(tallies_lock_);
    std::array<Tally, kind_count> taken = tallies_;
    tallies_ = {};
    return taken;
  }

  // Each override wraps the same operation of inner_ and differs only in the kind it is charged
  // to. Arguments are captured by reference, which is enough because the call runs before timed
  // returns.
  bool is_elevated() override { return timed(other_host, [&] { return inner_.is_elevated(); }); }
  std::optional<tarvex::engine::RegValue> reg_read(tarvex::engine::Hive hive, std::string_view path,
                                                   std::string_view name) override {
    return timed(registry, [&] { return inner_.reg_read(hive, path, name); });
  }
  bool reg_write(tarvex::engine::Hive hive, std::string_view path, std::string_view name,
                 const tarvex::engine::RegValue& value) override {
    return timed(registry, [&] { return inner_.reg_write(hive, path, name, value); });
  }
  bool reg_delete_value(tarvex::engine::Hive hive, std::string_view path, std::string_view name) override {
    return timed(registry, [&] { return inner_.reg_delete_value(hive, path, name); });
  }
  std::vector<std::string> reg_subkeys(tarvex::engine::Hive hive, std::string_view path) override {
    return timed(registry, [&] { return inner_.reg_subkeys(hive, path); });
  }
  std::vector<tarvex::engine::DiskInfo> physical_disks() override {
    return timed(other_host, [&] { return inner_.physical_disks(); });
  }
  std::optional<std::string> active_power_scheme() override {
    return timed(power, [&] { return inner_.active_power_scheme(); });
  }
  bool set_active_power_scheme(std::string_view guid) override {
    return timed(power, [&] { return inner_.set_active_power_scheme(guid); });
  }
  std::vector<tarvex::engine::PowerScheme> power_schemes() override {
    return timed(power, [&] { return inner_.power_schemes(); });
  }
  std::optional<std::string> duplicate_power_scheme(std::string_view guid) override {
    return timed(power, [&] { return inner_.duplicate_power_scheme(guid); });
  }
  bool rename_power_scheme(std::string_view guid, std::string_view name) override {
    return timed(power, [&] { return inner_.rename_power_scheme(guid, name); });
  }
  bool delete_power_scheme(std::string_view guid) override {
    return timed(power, [&] { return inner_.delete_power_scheme(guid); });
  }
  // Charged to power along with the schemes, not to the rest of the host.
  bool has_battery() override { return timed(power, [&] { return inner_.has_battery(); }); }
  std::optional<bool> service_running(std::string_view name) override {
    return timed(services, [&] { return inner_.service_running(name); });
  }
  bool stop_service(std::string_view name) override { return timed(services, [&] { return inner_.stop_service(name); }); }
  bool start_service(std::string_view name) override {
    return timed(services, [&] { return inner_.start_service(name); });
  }
  std::optional<bool> task_enabled(std::string_view path) override {
    return timed(tasks, [&] { return inner_.task_enabled(path); });
  }
  bool set_task_enabled(std::string_view path, bool enabled) override {
    return timed(tasks, [&] { return inner_.set_task_enabled(path, enabled); });
  }
  std::vector<std::uint32_t> process_ids(std::string_view exe) override {
    // Process, processor and memory queries have no kind of their own and share the last row.
    return timed(other_host, [&] { return inner_.process_ids(exe); });
  }
  bool process_alive(std::uint32_t pid) override { return timed(other_host, [&] { return inner_.process_alive(pid); }); }
  std::optional<std::uint64_t> process_affinity(std::uint32_t pid) override {
    return timed(other_host, [&] { return inner_.process_affinity(pid); });
  }
  bool set_process_affinity(std::uint32_t pid, std::uint64_t mask) override {
    return timed(other_host, [&] { return inner_.set_process_affinity(pid, mask); });
  }
  std::optional<tarvex::engine::PriorityClass> process_priority(std::uint32_t pid) override {
    return timed(other_host, [&] { return inner_.process_priority(pid); });
  }
  bool set_process_priority(std::uint32_t pid, tarvex::engine::PriorityClass priority) override {
    return timed(other_host, [&] { return inner_.set_process_priority(pid, priority); });
  }
  std::optional<tarvex::engine::CpuInfo> cpu_info() override { return timed(other_host, [&] { return inner_.cpu_info(); }); }
  std::optional<std::uint64_t> total_memory_mb() override {
    return timed(other_host, [&] { return inner_.total_memory_mb(); });
  }
  std::vector<std::string> running_process_names() override {
    return timed(other_host, [&] { return inner_.running_process_names(); });
  }

 private:
  std::mutex tallies_lock_;  // guards tallies_
  std::array<Tally, kind_count> tallies_{};
};

// Converts to fractional milliseconds, so short calls do not round to zero before they are summed
// or divided: 1500 microseconds give 1.5.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Prints one row for each kind and a last row for the time no host call accounts for. With a total
// of 200 ms, 50 ms in the registry and 30 ms in services, the rows show 25.0 % and 15.0 %, and 120
// ms or 60.0 % is left outside the host.
void report(const char* what, Clock::duration total, const std::array<Tally, kind_count>& tallies) {
  std::printf("boost_set %s: %.0f ms\n", what, ms(total));
  Clock::duration host{};
  for (std::size_t kind = 0; kind < kind_count; ++kind) {
    // Calls that overlap on two threads each add their full time, so the remainder equals the
    // program's own work only when host calls run one after another.
    host += tallies[kind].time;
    std::printf("  %-17s %5zu calls %8.0f ms %5.1f %%\n", k_kind_names[kind], tallies[kind].calls,
                ms(tallies[kind].time), 100.0 * ms(tallies[kind].time) / ms(total));
  }
  std::printf("  %-17s             %8.0f ms %5.1f %%\n", "not in the host", ms(total - host),
              100.0 * ms(total - host) / ms(total));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarvex;
  // atoi gives 0 for text that is not a number, and the floor of 1 turns that, zero and negative
  // counts into a single round: "abc" and "-3" both run once, "5" runs five times.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  std::error_code error;
  const std::filesystem::path data = std::filesystem::temp_directory_path(error) / "tarvex-boost-bench";
  // Leftovers of an earlier run are removed first, so the bench begins with an empty directory.
  // The error_code overloads keep a missing directory or a failed removal from throwing.
  std::filesystem::remove_all(data, error);
  std::filesystem::create_directories(data, error);
  // Both variables are set before the host and the context are built, so code that looks them up
  // from here on finds the scratch directory in place of the user's own.
  SetEnvironmentVariableW(L"APPDATA", data.c_str());
  SetEnvironmentVariableW(L"LOCALAPPDATA", data.c_str());

  engine::WindowsHost windows;
  // The context below is given this wrapper, not the Windows host itself, which is what gets its
  // host calls timed. The real host is declared first and so outlives the wrapper that forwards to
  // it.
  TimingHost host(windows);
  // The timer, memory lists, restore points and lighting are passed without a timing wrapper, so
  // time spent in them directly shows up under "not in the host".
  engine::WindowsTimer timer;
  engine::WindowsMemoryLists memory_lists;
  engine::WindowsRestorePoints restore_points;
  engine::WindowsLighting lighting;
  app::AppContext context(host, timer, memory_lists, restore_points, lighting);
  // The device profile is read once per process, before any boost.
  app::warm_device_profile(context);
  (void)host.take();

  for (int round = 1; round <= rounds; ++round) {
    // Asks the Windows host directly, so this question does not appear in the tallies.
    std::printf("round %d of %d (elevated: %s)\n", round, rounds, windows.is_elevated() ? "yes" : "no");
    // On comes first, so that off has a boost to undo and each round ends switched off. The
    // tallies are empty at the start of each pass: the warm-up's were discarded above, and each
    // report takes its own.
    for (const bool on : {true, false}) {
      const auto start = Clock::now();
      const app::DashboardStatus status = app::boost_set(context, on).value();
      // Measured before the groups are counted and anything is printed, so console output does not
      // add to the boost's time.
      const auto total = Clock::now() - start;
      std::size_t groups_on = 0;
      // Counted from the status boost_set returned, with no further query to the machine.
      for (const app::DashboardGroup& group : status.groups) groups_on += group.on ? 1 : 0;
      // take() here also resets the tallies, so the calls made for on are not reported again under
      // off.
      report(on ? "on" : "off", total, host.take());
      std::printf("  groups on afterwards: %zu of %zu\n", groups_on, status.groups.size());
    }
  }
  // Removes the state files left in the scratch directory; a failure here is ignored and does not
  // change the exit code.
  std::filesystem::remove_all(data, error);
  return 0;
}
