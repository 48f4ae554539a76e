#include "engine/tweaks/groups/services.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/cleaner/service_pause.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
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

}  // namespace
}  // namespace tarvex::engine
