// Random sequences of what a user and the program do to the groups, ending
// with every group off and the quit: the machine must be as it started.
//
// TARVEX_PROPERTY_SEED sets the first sequence's seed ("random" for a random
// one; 1 by default, so that CI runs the same sequences every time) and
// TARVEX_PROPERTY_SEQUENCES their number; a failure names the seed that
// reproduces it alone: TARVEX_PROPERTY_SEED=<seed> TARVEX_PROPERTY_SEQUENCES=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "apps/desktop/src/commands/group_switching.hpp"
#include "apps/desktop/src/commands/tuning_commands.hpp"
#include "apps/desktop/src/test_support/app_fixture.hpp"
#include "engine/common/environment.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/tweaks/groups/group_table.hpp"
#include "engine/tweaks/groups/power_plans.hpp"
#include "engine/tweaks/groups/tweak_item.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"

namespace tarvex::app {
namespace {

constexpr std::uint64_t k_default_sequences = 200;

std::uint64_t setting(const char* name, std::uint64_t fallback) {
  const auto text = environment_variable(name);
  if (!text || text->empty()) return fallback;
  return std::strtoull(text->c_str(), nullptr, 10);
}

// The process ends at once: thrown at the chosen change of the machine and at
// every one after it, so nothing more reaches the machine; the test then puts
// the data folder back as it was at that moment.
struct Killed {};

class KillingHost : public tarvex::testing::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;

  // Kills before the change numbered `changes` from now (0: the next one);
  // `at_kill` runs first, to keep the world as the dying process left it.
  void arm(std::size_t changes, std::function<void()> at_kill) {
    countdown_ = changes;
    at_kill_ = std::move(at_kill);
  }
  bool killed() const { return killed_; }
  void revive() {
    killed_ = false;
    at_kill_ = nullptr;
  }

  bool reg_write(engine::Hive hive, std::string_view path, std::string_view name, const engine::RegValue& value) override {
    change();
    return inner_.reg_write(hive, path, name, value);
  }
  bool reg_delete_value(engine::Hive hive, std::string_view path, std::string_view name) override {
    change();
    return inner_.reg_delete_value(hive, path, name);
  }
  bool set_active_power_scheme(std::string_view guid) override {
    change();
    return inner_.set_active_power_scheme(guid);
  }
  std::optional<std::string> duplicate_power_scheme(std::string_view source_guid) override {
    change();
    return inner_.duplicate_power_scheme(source_guid);
  }
  bool rename_power_scheme(std::string_view guid, std::string_view name) override {
    change();
    return inner_.rename_power_scheme(guid, name);
  }
  bool delete_power_scheme(std::string_view guid) override {
    change();
    return inner_.delete_power_scheme(guid);
  }
  bool stop_service(std::string_view name) override {
    change();
    return inner_.stop_service(name);
  }
  bool start_service(std::string_view name) override {
    change();
    return inner_.start_service(name);
  }
  bool set_task_enabled(std::string_view path, bool enabled) override {
    change();
    return inner_.set_task_enabled(path, enabled);
  }

 private:
  void change() {
    if (killed_) throw Killed{};
    if (!at_kill_) return;
    if (countdown_ > 0) {
      --countdown_;
      return;
    }
    at_kill_();
    killed_ = true;
    throw Killed{};
  }

  std::size_t countdown_ = 0;
  std::function<void()> at_kill_;
  bool killed_ = false;
};

class SwitchingProperty : public testing::AppFixture {
 protected:
  // Everything a kill leaves: the machine and the data folder.
  struct World {
    engine::SimMachine machine;
    std::filesystem::path files;
  };

  void keep_world(World& world) {
    world.machine = host_.machine();
    std::filesystem::remove_all(world.files);
    copy_contents(dir_.path(), world.files);
  }
  void put_world_back(const World& world) {
    host_.arrange([&](engine::SimMachine& machine) { machine = world.machine; });
    clear_data();
    copy_contents(world.files, dir_.path());
  }
  // Entry by entry: copying a folder onto one that exists fails on Windows.
  static void copy_contents(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
      std::filesystem::copy(entry.path(), to / entry.path().filename(), std::filesystem::copy_options::recursive);
    }
  }
  void clear_data() {
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) std::filesystem::remove_all(entry.path());
  }

  void start_sequence(bool laptop, bool elevated) {
    clear_data();
    host_ = laptop ? engine::SimHost::laptop() : engine::SimHost::desktop();
    engine::forget_battery_answer();
    engine::reset_app_selection();
    set_elevated(elevated);
  }

  // A start of the program: the elevation may differ, the reconciliation runs.
  void restart(std::mt19937& random, AppContext& context, std::string& log) {
    const bool elevated = random() % 2 == 0;
    set_elevated(elevated);
    log += elevated ? " | start elevated" : " | start";
    reconcile_groups(context);
  }

  void random_step(std::mt19937& random, AppContext& context, std::string& log) {
    const auto id = engine::k_all_groups[random() % engine::k_all_groups.size()];
    const std::string id_text(engine::group_id_text(id));
    const bool on = random() % 3 != 0;
    switch (random() % 5) {
      case 0:
      case 1:
        log += (on ? " +" : " -") + id_text;
        (void)group_set(context, id_text, on);
        break;
      case 2:
        log += on ? " boost" : " unboost";
        (void)boost_set(context, on);
        break;
      case 3: {
        const auto keys = engine::item_keys(id_text);
        if (keys.empty()) break;
        const std::string& key = keys[random() % keys.size()].second;
        log += " tweak " + id_text + (on ? " on" : " off");
        (void)tweak_set(context, id_text, key, on);
        break;
      }
      default:
        log += " reconcile";
        reconcile_groups(context);
        break;
    }
  }
};

TEST_F(SwitchingProperty, EverySequenceEndsWithTheMachineAsItStarted) {
  const bool random_seed = environment_variable("TARVEX_PROPERTY_SEED") == std::optional<std::string>("random");
  const std::uint64_t first_seed = random_seed ? std::random_device()() : setting("TARVEX_PROPERTY_SEED", 1);
  const std::uint64_t sequences = setting("TARVEX_PROPERTY_SEQUENCES", k_default_sequences);
  std::cout << "switching property: seed " << first_seed << ", " << sequences << " sequences\n";
  KillingHost killing(host_);
  AppContext context(killing, timer_, memory_, restore_points_, lighting_);
  context.clock = [this] { return now_; };
  World world{engine::SimMachine{}, dir_.path().parent_path() / (dir_.path().filename().string() + "-kill")};

  for (std::uint64_t n = 0; n < sequences; ++n) {
    const std::uint64_t seed = first_seed + n;
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    const bool laptop = random() % 2 == 0;
    start_sequence(laptop, random() % 2 == 0);
    // Compared with rights, as the last start has them.
    engine::SimMachine start = host_.machine();
    start.elevated = true;
    const engine::MachineState before(std::move(start));
    std::string log = laptop ? "laptop" : "desktop";
    log += host_.is_elevated() ? " elevated" : "";

    const std::size_t steps = 3 + random() % 6;
    for (std::size_t step = 0; step < steps; ++step) {
      switch (random() % 8) {
        case 0:
          restart(random, context, log);
          break;
        case 1: {
          const std::size_t changes = random() % 40;
          log += " | kill after " + std::to_string(changes) + ":";
          killing.arm(changes, [&] { keep_world(world); });
          random_step(random, context, log);
          if (killing.killed()) {
            put_world_back(world);
            log += " killed";
          }
          killing.revive();
          restart(random, context, log);
          break;
        }
        default:
          random_step(random, context, log);
          break;
      }
    }

    // The last start has rights, every group goes off, then the quit.
    set_elevated(true);
    reconcile_groups(context);
    (void)boost_set(context, false);
    engine::restore_all_groups(killing);
    log += " | start elevated unboost quit";

    const engine::MachineState after = engine::without_created_empty_keys(host_.state(), before);
    ASSERT_TRUE(after == before) << "seed " << seed << ": " << log << "\n" << engine::state_difference(before, after);
    ASSERT_FALSE(std::filesystem::exists(file("tweaks-snapshot.json"))) << "seed " << seed << ": " << log;
  }
  std::filesystem::remove_all(world.files);
}

}  // namespace
}  // namespace tarvex::app
