#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "apps/desktop/src/assistant/posix/sim_key_protection.hpp"
#include "apps/desktop/src/program/machine.hpp"
#include "engine/common/environment.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/common/whole_file.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/sim/sim_lighting.hpp"
#include "engine/sim/sim_memory_lists.hpp"
#include "engine/sim/sim_restore_point.hpp"
#include "engine/sim/sim_timer.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::app {
namespace {

// TARVEX_SIM_MACHINE, else sim-machine.json in the data folder.
std::filesystem::path machine_file() {
  if (const std::optional<std::string> named = environment_variable("TARVEX_SIM_MACHINE"); named && !named->empty()) {
    return path_from_utf8(*named);
  }
  return engine::state_file_path(engine::StateFile::sim_machine);
}

// The simulated desktop machine: changes go to its file at once, so a restart
// finds the machine as it was left and a test can read it from outside.
class SimulatedMachine final : public Machine {
 public:
  explicit SimulatedMachine(engine::SimHost host) : host_(std::move(host)), key_protection_(make_sim_key_protection(host_)) {
    const bool elevated = host_.is_elevated();
    memory_lists_.set_elevated(elevated);
    restore_points_.set_elevated(elevated);
  }

  engine::Host& host() override { return host_; }
  engine::TimerResolutionApi& timer() override { return timer_; }
  engine::MemoryListApi& memory_lists() override { return memory_lists_; }
  engine::RestorePointApi& restore_points() override { return restore_points_; }
  engine::LightingPlatform& lighting() override { return lighting_; }
  KeyProtection& key_protection() override { return *key_protection_; }

 private:
  engine::SimHost host_;
  std::unique_ptr<KeyProtection> key_protection_;
  engine::SimTimer timer_;
  engine::SimMemoryLists memory_lists_;
  engine::SimRestorePoints restore_points_;
  engine::SimLighting lighting_{host_};
};

}  // namespace

Result<std::unique_ptr<Machine>> bind_machine() {
  Result<engine::SimHost> host = engine::SimHost::open_file(machine_file(), engine::SimHost::desktop());
  if (!host) return Error{host.error()};
  return std::unique_ptr<Machine>(std::make_unique<SimulatedMachine>(std::move(host).value()));
}

bool process_elevated() {
  const std::optional<std::string> bytes = read_whole_file(machine_file(), engine::k_max_machine_file_bytes);
  std::optional<engine::SimHost> stored = bytes ? engine::SimHost::from_json(*bytes) : std::nullopt;
  // A missing or malformed file is bound as the desktop machine.
  return stored ? stored->is_elevated() : engine::SimHost::desktop().is_elevated();
}

void notify_shell_associations_changed() {}

}  // namespace tarvex::app
