// Random sequences of what a user and the program do to the groups and the
// game boosts, with restarts and kills, ending with the quit: the machine,
// process priorities included, must be as it started and no preset active.
//
// TARVEX_PROPERTY_SEED sets the first sequence's seed ("random" for a random
// one; 1 by default, so that CI runs the same sequences every time) and
// TARVEX_PROPERTY_SEQUENCES their number; a failure names the seed that
// reproduces it alone: TARVEX_PROPERTY_SEED=<seed> TARVEX_PROPERTY_SEQUENCES=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "apps/desktop/src/commands/group_switching.hpp"
#include "apps/desktop/src/commands/tuning_commands.hpp"
#include "apps/desktop/src/games/auto_boost.hpp"
#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/games/game_commands.hpp"
#include "apps/desktop/src/games/process_status.hpp"
#include "apps/desktop/src/test_support/app_fixture.hpp"
#include "engine/cleaner/service_pause.hpp"
#include "engine/common/environment.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/games/user_games.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/test_support/game_tree.hpp"
#include "engine/tweaks/groups/group_table.hpp"
#include "engine/tweaks/groups/power_plans.hpp"
#include "engine/tweaks/groups/tweak_item.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"

namespace tarvex::app {
namespace {

constexpr std::uint64_t k_default_sequences = 200;

// The two games of every sequence: a detected Steam game and a user game, each
// with a process that comes and goes.
struct GameOfTest {
  const char* id;
  std::uint32_t pid;
  const char* exe;
};
constexpr GameOfTest k_known_game{"steam:1172470", 40400, "r5apex.exe"};
constexpr GameOfTest k_user_game{"user:00000000000000aa", 40500, "Mine.exe"};
constexpr GameOfTest k_games[] = {k_known_game, k_user_game};
constexpr const char* k_user_game_image = "C:\\Games\\Mine\\Mine.exe";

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
  bool set_process_affinity(std::uint32_t pid, std::uint64_t mask) override {
    change();
    return inner_.set_process_affinity(pid, mask);
  }
  bool set_process_priority(std::uint32_t pid, engine::PriorityClass priority) override {
    change();
    return inner_.set_process_priority(pid, priority);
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

  void start_sequence(std::mt19937& random, bool laptop, bool elevated) {
    clear_data();
    forget_process_memory();
    host_ = laptop ? engine::SimHost::laptop() : engine::SimHost::desktop();
    engine::forget_battery_answer();
    engine::reset_app_selection();
    set_elevated(elevated);
    host_.set_reg(engine::Hive::Hkcu, "Software\\Valve\\Steam", "SteamPath", engine::RegValue::sz(tree_.root()));
    constexpr engine::Genre genres[] = {engine::Genre::competitive_fps, engine::Genre::racing, engine::Genre::other};
    put("user-games.json", engine::user_games_json({engine::UserGame{k_user_game.id, "Mine", k_user_game_image,
                                                                      genres[random() % std::size(genres)]}}));
    if (random() % 2 == 0) put("auto.json", R"({"on":true})");
    appeared_.clear();
    for (const GameOfTest& game : k_games) {
      if (random() % 2 == 0) game_appears(game);
    }
    // The detection cache outlives a sequence: start from this machine's scan.
    (void)games::scan_games_cached(host_, true);
  }

  // What the program held in memory only; a process that ends loses it.
  static void forget_process_memory() {
    games::forget_game_boost_session();
    games::set_auto_boost_game(std::nullopt);
  }

  // The game's process starts, with the values it then has.
  void game_appears(const GameOfTest& game) {
    engine::SimProcess process;
    process.pid = game.pid;
    process.exe = game.exe;
    process.user = true;
    process.image = game.pid == k_known_game.pid ? tree_.path("steamapps\\common\\Apex\\r5apex.exe")
                                                 : std::string(k_user_game_image);
    process.created = 133790120000000000ull + ++process_starts_;
    host_.add_process(process);
    appeared_[game.pid] = *host_.process(game.pid);
  }
  void game_exits(const GameOfTest& game) {
    host_.remove_process(game.pid);
    appeared_.erase(game.pid);
  }

  // A program that ends without its quit leaves a raised game raised (that
  // list lives in memory only): the game ends with it here, so that the end
  // checks every process the program could still put back.
  void close_games_raised_by_the_dead(std::string& log) {
    for (const GameOfTest& game : k_games) {
      const auto process = host_.process(game.pid);
      if (!process || *process == appeared_.at(game.pid)) continue;
      game_exits(game);
      log += std::string(" (") + game.exe + " closed)";
    }
  }

  // A start of the program after the last one ended without its quit:
  // paused services are resumed and the reconciliation runs.
  void start(AppContext& context, bool elevated, std::string& log) {
    close_games_raised_by_the_dead(log);
    forget_process_memory();
    set_elevated(elevated);
    log += elevated ? " | start elevated" : " | start";
    (void)engine::resume_paused_services(context.host);
    reconcile_groups(context);
  }
  // The elevation may differ from the last start.
  void restart(std::mt19937& random, AppContext& context, std::string& log) {
    start(context, random() % 2 == 0, log);
  }

  // The tray's quit: every restore of the quit path, in its order.
  static void quit(AppContext& context) {
    engine::close_quit_gate();
    (void)games::end_game_tuning(context.host);
    (void)engine::deactivate_profile(context.host);
    engine::restore_all_groups(context.host);
    (void)engine::restore_services(context.host);
    engine::release_timer_resolution(context.timer);
    engine::reopen_quit_gate();
  }

  void group_step(std::mt19937& random, AppContext& context, std::string& log) {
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

  void game_step(std::mt19937& random, AppContext& context, std::string& log) {
    const GameOfTest& game = k_games[random() % std::size(k_games)];
    switch (random() % 6) {
      case 0:
        log += std::string(" activate ") + game.id;
        (void)games::activate_game(context.host, game.id);
        break;
      case 1:
        log += " deactivate";
        (void)games::stop_game_boost(context.host);
        break;
      case 2: {
        const bool on = random() % 2 == 0;
        log += on ? " auto on" : " auto off";
        (void)games::set_auto_boost(context.host, on);
        break;
      }
      case 3:
        log += " tick";
        games::auto_boost_tick(games::live_auto_boost_world(context.host));
        break;
      case 4:
        if (host_.process(game.pid)) {
          log += std::string(" ") + game.exe + " exits";
          game_exits(game);
        } else {
          log += std::string(" ") + game.exe + " starts";
          game_appears(game);
        }
        break;
      default:
        // The page's poll, or the maintenance pass.
        if (random() % 2 == 0) {
          log += " poll";
          (void)games::refresh_process_status(context.host);
        } else {
          log += " maintenance";
          if (games::active_game_rule_copy()) (void)games::tune_game_processes(context.host);
        }
        break;
    }
  }

  void random_step(std::mt19937& random, AppContext& context, std::string& log) {
    if (random() % 2 == 0) {
      group_step(random, context, log);
    } else {
      game_step(random, context, log);
    }
  }

  // The machine as it started, without the games' processes (they come and
  // go; each one running at the end is checked against how it started).
  engine::MachineState without_games(engine::SimMachine machine) const {
    std::erase_if(machine.processes, [](const engine::SimProcess& process) {
      return std::any_of(std::begin(k_games), std::end(k_games),
                         [&](const GameOfTest& game) { return game.pid == process.pid; });
    });
    return engine::MachineState(std::move(machine));
  }

  // The games' processes that differ from how they started; with
  // `unless_kept`, only those the process tuning keeps no way back for.
  std::string changed_games(bool unless_kept) const {
    std::string changed;
    engine::TunedProcesses& tuned = engine::process_tuning_originals();
    const std::lock_guard lock(tuned.lock);
    for (const GameOfTest& game : k_games) {
      const auto process = host_.process(game.pid);
      if (!process || *process == appeared_.at(game.pid)) continue;
      const bool kept = std::any_of(tuned.originals.begin(), tuned.originals.end(), [&](const auto& original) {
        return original.pid == process->pid && original.created == process->created;
      });
      if (!unless_kept || !kept) changed += std::string(game.exe) + " changed\n";
    }
    return changed;
  }

  tarvex::testing::GameTree tree_;
  std::map<std::uint32_t, engine::SimProcess> appeared_;
  std::uint64_t process_starts_ = 0;
};

TEST_F(SwitchingProperty, EverySequenceEndsWithTheMachineAsItStarted) {
  const bool random_seed = environment_variable("TARVEX_PROPERTY_SEED") == std::optional<std::string>("random");
  const std::uint64_t first_seed = random_seed ? std::random_device()() : setting("TARVEX_PROPERTY_SEED", 1);
  const std::uint64_t sequences = setting("TARVEX_PROPERTY_SEQUENCES", k_default_sequences);
  std::cout << "switching property: seed " << first_seed << ", " << sequences << " sequences\n";
  tree_.write("steamapps\\appmanifest_1172470.acf",
              "\"AppState\"\n{\n\t\"appid\"\t\t\"1172470\"\n\t\"name\"\t\t\"Apex\"\n\t\"installdir\"\t\t\"Apex\"\n}\n");
  tree_.write("steamapps\\common\\Apex\\r5apex.exe", "MZ");
  KillingHost killing(host_);
  AppContext context(killing, timer_, memory_, restore_points_, lighting_);
  context.clock = [this] { return now_; };
  World world{engine::SimMachine{}, dir_.path().parent_path() / (dir_.path().filename().string() + "-kill")};

  for (std::uint64_t n = 0; n < sequences; ++n) {
    const std::uint64_t seed = first_seed + n;
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    const bool laptop = random() % 2 == 0;
    const bool elevated = random() % 2 == 0;
    start_sequence(random, laptop, elevated);
    // Compared with rights, as the last start has them.
    engine::SimMachine started = host_.machine();
    started.elevated = true;
    const engine::MachineState before = without_games(std::move(started));
    std::string log = laptop ? "laptop" : "desktop";
    log += host_.is_elevated() ? " elevated" : "";
    for (const GameOfTest& game : k_games) {
      if (host_.process(game.pid)) log += std::string(" ") + game.exe + " runs";
    }

    const std::size_t steps = 4 + random() % 9;
    for (std::size_t step = 0; step < steps; ++step) {
      switch (random() % 8) {
        case 0:
          restart(random, context, log);
          break;
        case 1: {
          const std::size_t changes = random() % 40;
          log += " | kill after " + std::to_string(changes) + ":";
          killing.arm(changes, [&] { keep_world(world); });
          // What the program catches of its own it catches; the rest of the
          // dying process ends here.
          try {
            if (random() % 4 == 0) {
              restart(random, context, log);
            } else {
              random_step(random, context, log);
            }
          } catch (const Killed&) {
          }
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
      // Whatever the program changed of a process it can still put back.
      ASSERT_EQ(changed_games(true), "") << "seed " << seed << ": " << log;
    }

    // The last start has rights; a game may be boosted and the user may
    // switch everything off, then the quit.
    start(context, true, log);
    if (random() % 2 == 0) {
      const GameOfTest& game = k_games[random() % std::size(k_games)];
      log += std::string(" activate ") + game.id;
      (void)games::activate_game(killing, game.id);
    }
    if (random() % 2 == 0) {
      (void)boost_set(context, false);
      log += " unboost";
    }
    quit(context);
    log += " quit";

    ASSERT_EQ(changed_games(false), "") << "seed " << seed << ": " << log;
    const engine::MachineState after =
        engine::without_created_empty_keys(without_games(host_.machine()), before);
    ASSERT_TRUE(after == before) << "seed " << seed << ": " << log << "\n" << engine::state_difference(before, after);
    ASSERT_FALSE(std::filesystem::exists(file("tweaks-snapshot.json"))) << "seed " << seed << ": " << log;
    ASSERT_FALSE(engine::load_profile_book().active) << "seed " << seed << ": " << log;
  }
  forget_process_memory();
  std::filesystem::remove_all(world.files);
}

}  // namespace
}  // namespace tarvex::app
