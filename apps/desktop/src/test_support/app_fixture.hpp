#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "apps/desktop/src/app_context.hpp"
#include "engine/tweaks/groups/apps.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/sim/sim_lighting.hpp"
#include "engine/sim/sim_memory_lists.hpp"
#include "engine/sim/sim_restore_point.hpp"
#include "engine/sim/sim_timer.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::app::testing {

// Midday of day 20000 (2024-10-04).
inline constexpr std::int64_t k_test_now = 20000LL * 86400 + 43200;

// The differences from `before` that a restore must undo. Keys that a write
// created stay (as on Windows), and the simulated machine keeps a deleted
// power scheme's settings in its registry; neither counts.
inline std::string changes_left(const engine::MachineState& before, const engine::MachineState& after) {
  std::istringstream lines(engine::state_difference(before, after));
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(empty key)") != std::string::npos) continue;
    if (line.find("\\Power\\User\\PowerSchemes\\") != std::string::npos) continue;
    kept += line + "\n";
  }
  return kept;
}

// A simulated machine with its platform parts, a data folder of its own and a
// context over them, for driving the command bodies.
class AppFixture : public ::testing::Test {
 public:
  explicit AppFixture(engine::SimHost machine = engine::SimHost::desktop()) : host_(std::move(machine)) {
    context_.clock = [this] { return now_; };
    engine::reset_app_selection();
  }
  ~AppFixture() override { engine::reset_app_selection(); }

  // Elevation of the host and of the parts that answer by it.
  void set_elevated(bool elevated) {
    host_.set_elevated(elevated);
    memory_.set_elevated(elevated);
    restore_points_.set_elevated(elevated);
  }

  std::filesystem::path file(std::string_view name) const { return dir_.path() / "Tarvex" / path_from_utf8(name); }
  void put(std::string_view name, std::string_view bytes) const {
    std::filesystem::create_directories(dir_.path() / "Tarvex");
    tarvex::testing::write_file(file(name), bytes);
  }
  std::string contents(std::string_view name) const { return tarvex::testing::read_file(file(name)); }
  bool exists(std::string_view name) const { return std::filesystem::exists(file(name)); }

  tarvex::testing::TempDir dir_;
  tarvex::testing::ScopedEnv appdata_{"APPDATA", path_to_utf8(dir_.path())};
  tarvex::testing::ScopedEnv local_appdata_{"LOCALAPPDATA", path_to_utf8(dir_.path())};
  engine::SimHost host_;
  engine::SimTimer timer_;
  engine::SimMemoryLists memory_;
  engine::SimRestorePoints restore_points_;
  engine::SimLighting lighting_{host_};
  std::int64_t now_ = k_test_now;
  AppContext context_{host_, timer_, memory_, restore_points_, lighting_};
};

}  // namespace tarvex::app::testing
