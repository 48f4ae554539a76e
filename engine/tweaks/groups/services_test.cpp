#include "engine/tweaks/groups/services.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/cleaner/service_pause.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

bool running(const SimHost& host, std::string_view name) {
  const auto service = host.service(name);
  return service && service->state == SimServiceState::Running;
}

void set_state(SimHost& host, std::string_view name, SimServiceState state) {
  auto service = host.service(name);
  ASSERT_TRUE(service) << name;
  service->state = state;
  host.add_service(*service);
}

std::optional<Snapshot> stored_services() {
  const GroupSnapshot store = load_snapshots();
  return store.services;
}

class ServicesGroup : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedEnv appdata{"APPDATA", path_to_utf8(dir.path())};
};

TEST_F(ServicesGroup, ApplyThenRestoreLeavesBothMachinesAsTheyWere) {
  for (const bool laptop : {false, true}) {
    for (const bool elevated : {true, false}) {
      SCOPED_TRACE(std::string(laptop ? "laptop" : "desktop") + (elevated ? ", elevated" : ", not elevated"));
      SimHost host = laptop ? SimHost::laptop() : SimHost::desktop();
      host.set_elevated(elevated);
      const MachineState before = host.state();
      apply_group(host, "services", {});
      if (elevated) {
        for (const std::string_view name : SERVICES_GROUP_SERVICES) EXPECT_FALSE(running(host, name)) << name;
        EXPECT_EQ(stored_services(), (Snapshot{{}, {}, {{"SysMain", true}, {"WSearch", true}, {"DiagTrack", true}}, {}, {}, std::nullopt}));
        EXPECT_TRUE(running(host, "Spooler"));
      } else {
        EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
        EXPECT_FALSE(stored_services());
      }
      restore_group(host, "services");
      EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
      EXPECT_FALSE(std::filesystem::exists(snapshot_path()));
    }
  }
}

TEST_F(ServicesGroup, RecordsWhatRanAndStartsOnlyThat) {
  struct Row {
    const char* what;
    std::vector<std::pair<const char*, SimServiceState>> arranged;
    std::vector<const char*> removed;
    std::vector<ServiceSnapshot> recorded;
  };
  constexpr auto stopped = SimServiceState::Stopped;
  const Row rows[] = {
      {"all three running", {}, {}, {{"SysMain", true}, {"WSearch", true}, {"DiagTrack", true}}},
      {"none running",
       {{"SysMain", stopped}, {"WSearch", stopped}, {"DiagTrack", stopped}},
       {},
       {{"SysMain", false}, {"WSearch", false}, {"DiagTrack", false}}},
      {"WSearch not installed", {}, {"WSearch"}, {{"SysMain", true}, {"WSearch", false}, {"DiagTrack", true}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SimHost host = SimHost::desktop();
    for (const auto& [name, state] : row.arranged) set_state(host, name, state);
    for (const char* name : row.removed) host.remove_service(name);
    const MachineState before = host.state();
    apply_group(host, "services", {});
    ASSERT_TRUE(stored_services());
    EXPECT_EQ(stored_services()->services, row.recorded);
    for (const std::string_view name : SERVICES_GROUP_SERVICES) EXPECT_FALSE(running(host, name)) << name;
    restore_group(host, "services");
    EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
  }
}

TEST_F(ServicesGroup, ReapplyStopsAgainButRestoreKeepsTheFirstStates) {
  SimHost host = SimHost::desktop();
  set_state(host, "SysMain", SimServiceState::Stopped);
  apply_group(host, "services", {});
  const Snapshot first = *stored_services();
  set_state(host, "SysMain", SimServiceState::Running);  // Windows started it again
  apply_group(host, "services", {});
  EXPECT_FALSE(running(host, "SysMain"));
  EXPECT_EQ(*stored_services(), first);
  restore_group(host, "services");
  EXPECT_FALSE(running(host, "SysMain"));
  EXPECT_TRUE(running(host, "WSearch"));
  EXPECT_TRUE(running(host, "DiagTrack"));
}

TEST_F(ServicesGroup, RevertWithoutRightsKeepsTheServicesItCouldNotStart) {
  SimHost host = SimHost::desktop();
  apply_group(host, "services", {});
  const Snapshot applied = *stored_services();
  host.set_elevated(false);
  restore_group(host, "services");
  EXPECT_FALSE(running(host, "SysMain"));
  ASSERT_TRUE(stored_services());
  EXPECT_EQ(*stored_services(), applied);

  // A service that went away meanwhile has nothing left to start.
  host.set_elevated(true);
  host.remove_service("WSearch");
  host.set_failing("start_service", true);
  restore_group(host, "services");
  ASSERT_TRUE(stored_services());
  EXPECT_EQ(stored_services()->services, (std::vector<ServiceSnapshot>{{"SysMain", true}, {"DiagTrack", true}}));
  host.set_failing("start_service", false);
  restore_group(host, "services");
  EXPECT_FALSE(stored_services());
  EXPECT_TRUE(running(host, "SysMain"));
  EXPECT_TRUE(running(host, "DiagTrack"));
}

TEST_F(ServicesGroup, RestoreStartsOnlyTheGroupsOwnServices) {
  SimHost host = SimHost::desktop();
  set_state(host, "Spooler", SimServiceState::Stopped);
  const MachineState before = host.state();
  apply_group(host, "services", {});
  GroupSnapshot edited = load_snapshots();
  edited.services->services.push_back({"Spooler", true});
  edited.services->services.push_back({"sysmain", true});
  ASSERT_TRUE(save_snapshots(edited).ok());
  restore_group(host, "services");
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());

  for (const char* name : {"SysMain", "WSearch", "DiagTrack"}) {
    const ServiceSnapshot service{name, true};
    EXPECT_TRUE(services_may_restore(ServiceEntry{service})) << name;
  }
  const ServiceSnapshot foreign{"Spooler", true};
  EXPECT_FALSE(services_may_restore(ServiceEntry{foreign}));
  const TaskSnapshot task{"\\Microsoft\\Windows\\Autochk\\Proxy", true};
  EXPECT_FALSE(services_may_restore(TaskEntry{task}));
}

// A boost pauses the services and the user switches a group that stops them
// on meanwhile: the group records them as the user had them, running, so
// however the two end, the machine ends as it was.
TEST_F(ServicesGroup, GroupSwitchedOnDuringABoostsPauseRecordsTheServicesAsRunning) {
  for (const char* group : {"services", "debloat"}) {
    for (const bool boost_ends_first : {true, false}) {
      SCOPED_TRACE(std::string(group) + (boost_ends_first ? ", the boost ends first" : ", the group goes first"));
      SimHost host = SimHost::desktop();
      const MachineState before = host.state();
      ASSERT_EQ(pause_services(host).state, CleanState::Cleaned);
      ASSERT_FALSE(running(host, "DiagTrack"));
      ASSERT_TRUE(apply_group(host, group, {}));

      if (boost_ends_first) {
        (void)restore_services(host);
        // The group stays on: the next reconciliation stops them again.
        ASSERT_TRUE(apply_group(host, group, {}));
        ASSERT_FALSE(running(host, "DiagTrack"));
      }
      restore_group(host, group);
      if (!boost_ends_first) (void)restore_services(host);
      const MachineState after = without_created_empty_keys(host.state(), before);
      EXPECT_EQ(after, before) << state_difference(before, after);
    }
  }
}

// Calls `hook` once, right after the first `service_running` or `stop_service`
// of `service` that the thread which built it makes.
class HookedHost final : public testing::ForwardingHost {
 public:
  enum class Call { service_running, stop_service };
  HookedHost(Host& inner, Call call, std::string_view service, std::function<void()> hook)
      : ForwardingHost(inner), call_(call), service_(service), hook_(std::move(hook)) {}

  std::optional<bool> service_running(std::string_view name) override {
    const std::optional<bool> answer = inner_.service_running(name);
    after(Call::service_running, name);
    return answer;
  }
  bool stop_service(std::string_view name) override {
    const bool stopped = inner_.stop_service(name);
    after(Call::stop_service, name);
    return stopped;
  }

 private:
  void after(Call call, std::string_view name) {
    if (fired_ || call != call_ || name != service_ || std::this_thread::get_id() != owner_) return;
    fired_ = true;
    hook_();
  }

  const Call call_;
  const std::string service_;
  const std::function<void()> hook_;
  const std::thread::id owner_ = std::this_thread::get_id();
  bool fired_ = false;  // only the owner thread touches it
};

// Runs a step on a thread of its own and waits until it has finished or is
// held up by the cleaner's lock: a pause or restore takes that lock first
// thing, so one that finds it held is known to wait. Any other step gets a
// bounded wait, after which it counts as held up.
class RacingStep {
 public:
  void start(std::function<void()> step, bool takes_cleaner_lock) {
    thread_ = std::jthread([this, step = std::move(step), takes_cleaner_lock] {
      if (takes_cleaner_lock) {
        if (cleaner_lock().try_lock()) {
          cleaner_lock().unlock();
        } else {
          mark(held_up_);
        }
      }
      step();
      mark(finished_);
    });
    std::unique_lock lock(progress_lock_);
    progress_.wait_for(lock, std::chrono::milliseconds(500), [this] { return finished_ || held_up_; });
  }
  // False when no step was started.
  bool join() {
    if (!thread_.joinable()) return false;
    thread_.join();
    return true;
  }

 private:
  void mark(bool& flag) {
    const std::lock_guard lock(progress_lock_);
    flag = true;
    progress_.notify_all();
  }

  std::mutex progress_lock_;  // guards the two flags
  std::condition_variable progress_;
  bool finished_ = false;
  bool held_up_ = false;
  std::jthread thread_;  // last: joined before the flags go
};

// A capture racing a boost's pause or end: whichever of the two goes first,
// a service the boost paused is recorded as running, so the group's apply and
// revert, with the boost's end, leave all three running. The last row is the
// mirror: a capture right after the pause's stops finds the record too, both
// because the pause saves it before any stop and because the cleaner's lock
// keeps the capture out until the pause is done.
TEST_F(ServicesGroup, CaptureRacingAPauseOrRestoreRecordsPausedServicesAsRunning) {
  enum class Step { capture, pause, restore };
  struct Row {
    const char* what;
    bool paused_before;
    Step first;  // the step the hook interrupts
    HookedHost::Call call;
    const char* service;
    Step racing;
  };
  const Row rows[] = {
      {"a restore right after the capture's last state read", true, Step::capture, HookedHost::Call::service_running,
       "DiagTrack", Step::restore},
      {"a pause right after the capture's last state read", false, Step::capture, HookedHost::Call::service_running,
       "DiagTrack", Step::pause},
      {"a capture right after the pause's last stop", false, Step::pause, HookedHost::Call::stop_service, "DiagTrack",
       Step::capture},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SimHost sim = SimHost::desktop();
    if (row.paused_before) {
      ASSERT_EQ(pause_services(sim).state, CleanState::Cleaned);
    }
    Snapshot captured;
    const auto run = [&captured](Step step, Host& on) {
      if (step == Step::capture) capture_services(on, SERVICES_GROUP_SERVICES, captured);
      if (step == Step::pause) (void)pause_services(on);
      if (step == Step::restore) (void)restore_services(on);
    };
    RacingStep racing;
    HookedHost host(sim, row.call, row.service,
                    [&] { racing.start([&] { run(row.racing, sim); }, row.racing != Step::capture); });
    run(row.first, host);
    ASSERT_TRUE(racing.join()) << "the hook never ran";

    EXPECT_EQ(captured.services,
              (std::vector<ServiceSnapshot>{{"SysMain", true}, {"WSearch", true}, {"DiagTrack", true}}));
    stop_running_services(sim, SERVICES_GROUP_SERVICES);
    Snapshot not_restored;
    start_recorded_services(sim, captured, not_restored);
    (void)restore_services(sim);
    for (const std::string_view name : SERVICES_GROUP_SERVICES) EXPECT_TRUE(running(sim, name)) << name;
  }
}

}  // namespace
}  // namespace tarvex::engine
