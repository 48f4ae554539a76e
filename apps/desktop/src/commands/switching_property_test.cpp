// Random sequences of what a user and the program do to the groups, the game
// boosts, the presets and the paused services, with restarts, quits, kills
// and state files that another program holds for a few steps, then one of
// the everyday flows where a screen and the machine meet. After every step
// the promises the program makes about its state files and its memory must
// hold, and what the page reads (and the answer it shows) agrees with the
// machine; after every quit with rights the machine, process priorities
// included, must be as it started. A few sequences run the commands, the
// automatic tick and the maintenance pass on their own threads and quit while
// they run; twice, with those threads at rest, the page agrees with the
// machine.
//
// TARVEX_PROPERTY_SEED sets the first sequence's seed ("random" for a random
// one; 1 by default, so that CI runs the same sequences every time) and
// TARVEX_PROPERTY_SEQUENCES the number of single-threaded sequences (the
// concurrent ones are a quarter of it, at least one); a failure names the seed
// that reproduces it alone: TARVEX_PROPERTY_SEED=<seed> TARVEX_PROPERTY_SEQUENCES=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "apps/desktop/src/assistant/assistant_settings.hpp"
#include "apps/desktop/src/commands/group_switching.hpp"
#include "apps/desktop/src/commands/tuning_commands.hpp"
#include "apps/desktop/src/dispatch/command_table.hpp"
#include "apps/desktop/src/elevation/elevation_launcher.hpp"
#include "apps/desktop/src/games/auto_boost.hpp"
#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/games/game_commands.hpp"
#include "apps/desktop/src/games/process_status.hpp"
#include "apps/desktop/src/program/back_end.hpp"
#include "apps/desktop/src/program/background.hpp"
#include "apps/desktop/src/program/setup.hpp"
#include "apps/desktop/src/startup/autostart_state.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/store/tweaks_off.hpp"
#include "apps/desktop/src/test_support/app_fixture.hpp"
#include "apps/desktop/src/test_support/assistant_fixture.hpp"
#include "apps/desktop/src/test_support/page_oracle.hpp"
#include "apps/desktop/src/test_support/process_memory.hpp"
#include "apps/desktop/src/test_support/program_fakes.hpp"
#include "engine/cleaner/clean_status.hpp"
#include "engine/cleaner/service_pause.hpp"
#include "engine/games/game_id.hpp"
#include "engine/games/genre.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/games/user_games.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/test_support/game_tree.hpp"
#include "engine/test_support/property_settings.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/tweaks/groups/group_table.hpp"
#include "engine/tweaks/groups/power_plans.hpp"
#include "engine/tweaks/groups/tweak_item.hpp"
#include "engine/tweaks/host/state_file_table.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::shell {
AssetTable test_site_assets();
}

namespace tarvex::app {
namespace {

constexpr std::uint64_t k_default_sequences = 100;

struct PropertySettings {
  std::uint64_t first_seed = 1;
  std::uint64_t sequences = k_default_sequences;
};

PropertySettings property_settings(const char* name) {
  PropertySettings settings;
  settings.first_seed = tarvex::testing::property_seed();
  settings.sequences = tarvex::testing::property_count("TARVEX_PROPERTY_SEQUENCES", k_default_sequences);
  std::cout << name << ": seed " << settings.first_seed << ", " << settings.sequences << " sequences\n";
  return settings;
}

template <class T>
bool contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The process ends at once: thrown at the chosen change of the machine and at
// every one after it, so nothing more reaches the machine; the test then puts
// the data folder back as it was at that moment.
struct Killed {};

// Counts the changes made through it and, once armed, kills the process at
// one of them. One thread at a time.
class KillingHost : public tarvex::testing::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;

  void start_counting() {
    changes_ = 0;
    namings_.clear();
  }
  std::size_t changes() const { return changes_; }
  // The numbers of the changes since counting began that came right after a
  // copy of a power scheme, its naming: until then nothing tells the copy
  // from one of the user's own.
  const std::vector<std::size_t>& namings() const { return namings_; }
  // Runs `act` once, before the next registry change (and before a kill
  // there): the groups' own writes, which follow the reads they decide by.
  void at_next_registry_change(std::function<void()> act) { before_registry_change_ = std::move(act); }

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
    registry_change();
    return inner_.reg_write(hive, path, name, value);
  }
  bool reg_delete_value(engine::Hive hive, std::string_view path, std::string_view name) override {
    registry_change();
    return inner_.reg_delete_value(hive, path, name);
  }
  bool set_active_power_scheme(std::string_view guid) override {
    change();
    return inner_.set_active_power_scheme(guid);
  }
  std::optional<std::string> duplicate_power_scheme(std::string_view source_guid) override {
    change();
    namings_.push_back(changes_);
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
  void registry_change() {
    if (!killed_) {
      if (const std::function<void()> act = std::exchange(before_registry_change_, nullptr)) act();
    }
    change();
  }
  void change() {
    if (killed_) throw Killed{};
    ++changes_;
    if (!at_kill_) return;
    if (countdown_ > 0) {
      --countdown_;
      return;
    }
    at_kill_();
    killed_ = true;
    throw Killed{};
  }

  std::size_t changes_ = 0;
  std::vector<std::size_t> namings_;
  std::function<void()> before_registry_change_;
  std::size_t countdown_ = 0;
  std::function<void()> at_kill_;
  bool killed_ = false;
};

// Hands the machine over to the page's thread at chosen moments: the page's
// next command then runs right there, between a read of the machine and what
// the reading thread does with it, as the page's calls can on Windows.
class PageTurns {
 public:
  // The reading thread: asks for a turn and waits until the page has run a
  // command (`patience` at most: the page may be blocked by a lock the reader
  // holds). False when the page did not answer in time.
  bool offer(std::chrono::milliseconds patience = std::chrono::milliseconds(2)) {
    std::unique_lock lock(lock_);
    if (closed_) return true;
    const std::uint64_t ticket = ++offered_;
    changed_.notify_all();
    return changed_.wait_for(lock, patience, [&] { return closed_ || served_ >= ticket; });
  }
  // The page's thread: waits for a turn (5 ms at most), runs the command
  // (told whether it was asked for) and so answers every turn asked until then.
  void serve(const std::function<void(bool turn)>& command) {
    std::uint64_t answered = 0;
    bool turn = false;
    {
      std::unique_lock lock(lock_);
      turn = changed_.wait_for(lock, std::chrono::milliseconds(5), [&] { return offered_ > served_; });
      answered = offered_;
    }
    command(turn);
    {
      const std::lock_guard lock(lock_);
      served_ = std::max(served_, answered);
    }
    changed_.notify_all();
  }
  // The page is gone: no more turns.
  void close() {
    {
      const std::lock_guard lock(lock_);
      closed_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex lock_;  // guards every member below; a leaf
  std::condition_variable changed_;
  std::uint64_t offered_ = 0;
  std::uint64_t served_ = 0;
  bool closed_ = false;
};

// Stops the threads that change the machine between two of their steps, so
// that the main loop can judge what the page reads against a machine at rest,
// then lets them go on. A thread stopped holds no lock and is no one's turn
// for longer than the turn's patience, so the others always reach a step's end.
class RestPoint {
 public:
  explicit RestPoint(std::size_t threads) : threads_(threads) {}

  // A thread between two of its steps: waits there while a rest is asked for.
  void between_steps() {
    std::unique_lock lock(lock_);
    if (!resting_) return;
    ++stopped_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !resting_; });
    --stopped_;
  }
  // A thread that has ended: never waited for again.
  void ended() {
    const std::lock_guard lock(lock_);
    ++ended_;
    changed_.notify_all();
  }
  // Once every thread is between steps or ended, runs `judge`; then lets them go on.
  void rest(const std::function<void()>& judge) {
    {
      std::unique_lock lock(lock_);
      resting_ = true;
      changed_.wait(lock, [&] { return stopped_ + ended_ == threads_; });
    }
    judge();
    {
      const std::lock_guard lock(lock_);
      resting_ = false;
    }
    changed_.notify_all();
  }

 private:
  std::mutex lock_;  // guards every member below; a leaf
  std::condition_variable changed_;
  const std::size_t threads_;
  std::size_t stopped_ = 0;
  std::size_t ended_ = 0;
  bool resting_ = false;
};

// At a read of a service's state now and then hands the page a turn, and at
// that and the process reads lets other threads in, so that the windows
// between a read and the change that follows it are where other work lands.
// A thread that removes a game hands the page a turn at each of its reads and
// changes until the page no longer answers: then the page waits for the lock
// the removal holds. The page's own thread is never held up.
class InterleavingHost : public tarvex::testing::ForwardingHost {
 public:
  InterleavingHost(engine::Host& inner, PageTurns& turns) : ForwardingHost(inner), turns_(turns) {}

  // The calling thread removes a game (or no longer does).
  static void mark_removing(bool removing) { removing_thread() = removing; }
  // At the removal's reads of the list too, the page gets its turns.
  static void at_state_file_read(engine::StateFile file, PageTurns& turns) {
    if (file == engine::StateFile::user_games && removing_thread()) (void)turns.offer(std::chrono::milliseconds(5));
  }

  bool reg_write(engine::Hive hive, std::string_view path, std::string_view name, const engine::RegValue& value) override {
    hand_over_during_removal();
    return inner_.reg_write(hive, path, name, value);
  }
  bool reg_delete_value(engine::Hive hive, std::string_view path, std::string_view name) override {
    hand_over_during_removal();
    return inner_.reg_delete_value(hive, path, name);
  }
  bool start_service(std::string_view name) override {
    hand_over_during_removal();
    return inner_.start_service(name);
  }
  bool set_process_priority(std::uint32_t pid, engine::PriorityClass priority) override {
    hand_over_during_removal();
    return inner_.set_process_priority(pid, priority);
  }

  static void mark_page_thread() { page_thread() = true; }

  std::optional<bool> service_running(std::string_view name) override {
    const std::optional<bool> running = inner_.service_running(name);
    interleave(true);
    return running;
  }
  std::optional<engine::PriorityClass> process_priority(std::uint32_t pid) override {
    const std::optional<engine::PriorityClass> priority = inner_.process_priority(pid);
    interleave(false);
    return priority;
  }
  std::optional<bool> task_enabled(std::string_view path) override {
    const std::optional<bool> enabled = inner_.task_enabled(path);
    interleave(false);
    return enabled;
  }

 private:
  static bool& page_thread() {
    thread_local bool page = false;
    return page;
  }
  static bool& removing_thread() {
    thread_local bool removing = false;
    return removing;
  }
  void hand_over_during_removal() {
    if (removing_thread() && !turns_.offer(std::chrono::milliseconds(5))) removing_thread() = false;
  }
  void interleave(bool may_offer) {
    if (page_thread()) return;
    if (removing_thread()) return hand_over_during_removal();
    thread_local std::minstd_rand random(static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id())));
    const unsigned draw = random() % 3;
    if (draw == 0 && may_offer) turns_.offer();
    if (draw == 1) std::this_thread::yield();
  }

  PageTurns& turns_;
};

// The shell application a quit ends; never run, so its exit only posts to a
// loop nobody runs.
std::unique_ptr<shell::App> shell_app() {
  Result<shell::Context> context = shell::build_context(shell::test_site_assets());
  if (!context) throw std::runtime_error(context.error());
  return shell::Builder().build(std::move(*context));
}

// One run of the program: what its process owns beside the machine and the
// data folder. Windows withdraws a process's timer request when it ends, so
// each run has a timer of its own.
struct ProgramRun {
  ProgramRun(engine::Host& host, testing::AppFixture& parts)
      : context(host, timer, parts.memory_, parts.restore_points_, parts.lighting_), back_end(context),
        app(shell_app()), env{*app, context, launcher} {
    context.clock = [&parts] { return parts.now_; };
  }

  engine::SimTimer timer;
  AppContext context;
  BackEnd back_end;
  std::unique_ptr<shell::App> app;
  SimElevationLauncher launcher;  // an elevated copy it starts is only recorded
  CommandEnv env;
};

// The main loop's commands as the page sends them, each with arguments drawn
// for it: every main-thread row of the command table has one.
struct MainThreadCall {
  std::string_view name;
  json::Json (*args)(std::mt19937& random);
};

json::Json no_args(std::mt19937&) { return json::Json::object(); }

// The user's thread switches the tweaks of the services and debloat groups;
// the main loop those of the dashboard's game_mode row.
json::Json tweak_args(std::mt19937& random) {
  const auto keys = engine::item_keys("game_mode");
  return {{"group", "game_mode"}, {"key", keys[random() % keys.size()].second}, {"on", random() % 2 == 0}};
}

json::Json apps_args(std::mt19937& random) {
  json::Json selected = json::Json::array();
  for (std::size_t kind = 0; kind < engine::k_app_kind_count; ++kind) {
    if (random() % 2 == 0) selected.push_back(std::string(engine::app_kind_id(static_cast<engine::AppKind>(kind))));
  }
  return {{"selected", std::move(selected)}};
}

constexpr MainThreadCall k_main_thread_calls[] = {
    {"elevate", [](std::mt19937&) { return json::Json{{"requested", json::Json::array()}}; }},
    {"ui_ready", no_args},
    {"boot_note", [](std::mt19937&) { return json::Json{{"message", "read the dashboard once"}}; }},
    {"apps_select", apps_args},
    {"timer_set",
     [](std::mt19937& random) {
       constexpr const char* choices[] = {"default", "1ms", "0.5ms"};
       return json::Json{{"choice", choices[random() % std::size(choices)]}};
     }},
    {"power_plan_set",
     [](std::mt19937& random) {
       const std::string_view guid = random() % 2 == 0 ? engine::k_high_performance_scheme : engine::k_balanced_scheme;
       return json::Json{{"guid", std::string(guid)}};
     }},
    {"tweak_set", tweak_args},
};

// The groups the main-thread commands decide by, which the dashboard's
// switches turn on and off beside them, each with the command that decides
// by it.
struct DecidedGroup {
  engine::GroupId group;
  std::string_view command;
};
constexpr DecidedGroup k_main_thread_groups[] = {{engine::GroupId::power, "power_plan_set"},
                                                 {engine::GroupId::timer, "timer_set"},
                                                 {engine::GroupId::apps, "apps_select"},
                                                 {engine::GroupId::game_mode, "tweak_set"}};

// The two games of every sequence: a detected Steam game and a user game, each
// with a process that comes and goes.
struct GameOfTest {
  std::string id;
  std::uint32_t pid;
  std::string exe;
  std::string image;
};

// What a step promises to have ended when it returns, and how it answered.
struct StepEnd {
  bool boost_stopped = false;             // the running boost, wholly
  std::optional<std::string> not_active;  // this game's preset
  bool refused = false;                   // the command answered an error
  bool book_held = false;                 // game-profiles.json was held during the step
  std::optional<testing::ShownAnswer> answer;  // judged once any hold is given back, as the page shows it then
};

void keep_answer(StepEnd& end, std::string command, json::Json args, const Result<DashboardStatus>& answer) {
  if (answer) end.answer = testing::ShownAnswer{std::move(command), std::move(args), dashboard_status_json(*answer)};
}

// The state files another program may hold against reads for a few steps.
constexpr std::array<std::string_view, 4> k_holdable_files{"game-profiles.json", "prefs.json",
                                                           "tweaks-snapshot.json", "cleaner-snapshot.json"};
// The state files a step saves, which another program may take so that the
// save fails.
constexpr std::array<std::string_view, 5> k_saved_files{"game-profiles.json", "prefs.json", "tweaks-snapshot.json",
                                                        "cleaner-snapshot.json", "user-games.json"};

// The machine and every file of the data folder, as a step found them.
struct Observed {
  engine::MachineState machine;
  std::map<std::filesystem::path, std::string> files;
};

// Left stored after a revert without rights: only what needs them to be put
// back (machine-wide registry values, services, tasks, the power scheme).
bool needs_rights(const engine::Snapshot& snapshot) {
  return snapshot.apps.empty() && std::all_of(snapshot.regs.begin(), snapshot.regs.end(), [](const auto& reg) {
           return reg.hive == engine::Hive::Hklm;
         });
}

// The last restore of the paused services says why they are still paused:
// it lacked rights, a service would not start, or the record could not be
// read or removed, or the groups' could not be read, and it is kept for the
// next launch (its services stopped again where they had been started).
bool paused_for_a_reported_reason(const std::optional<engine::LastClean>& last) {
  if (!last || last->state != engine::CleanState::Failed || !last->reason) return false;
  namespace reasons = engine::pause_reasons;
  const std::string_view kept[] = {reasons::restore_needs_admin,        reasons::could_not_restart,
                                   reasons::record_not_read_kept,       reasons::groups_not_read_kept,
                                   reasons::record_not_removed_stopped, reasons::record_not_removed_kept};
  return std::any_of(std::begin(kept), std::end(kept), [&](std::string_view pattern) {
    return last->reason->starts_with(pattern.substr(0, pattern.find("{}")));
  });
}

// A logon list in memory, shared by the settings screen's threads.
class LogonList final : public shell::Autostart {
 public:
  Status enable() override { return set(true); }
  Status disable() override { return set(false); }
  Result<bool> is_enabled() override {
    const std::lock_guard guard(lock_);
    return registered_;
  }

 private:
  // Lets the other thread in right after the switch, before its record.
  Status set(bool on) {
    {
      const std::lock_guard guard(lock_);
      registered_ = on;
    }
    std::this_thread::yield();
    return {};
  }
  std::mutex lock_;  // guards registered_; a leaf
  bool registered_ = false;
};

// A change of the assistant's settings from one of two threads: a new key, a
// model change keeping the stored key (no key) or a forget, with the ticks of
// a shared clock as it began and ended.
struct AssistantChange {
  std::string key;
  std::uint64_t began = 0;
  std::uint64_t ended = 0;
  bool forget = false;
};

// Each change is wholly before or after another, so the key stored at the end
// is none that a forget or a new key begun after its own change ended removed
// or replaced.
std::string replaced_keys_left(const std::vector<AssistantChange>& changes, KeyProtection& protection) {
  const Result<AssistantSettings> settings = load_assistant_settings(protection);
  if (!settings) return "assistant.json could not be read: " + settings.error() + "\n";
  const std::string& key = settings->api_key;
  if (key.empty()) return "";
  const auto stored = std::find_if(changes.begin(), changes.end(), [&](const auto& change) { return change.key == key; });
  if (stored == changes.end()) return "assistant.json holds a key no change stored\n";
  for (const AssistantChange& later : changes) {
    if ((later.forget || !later.key.empty()) && later.began > stored->ended) {
      return "the assistant key " + key + " is left after a later " + (later.forget ? "forget" : "new key") + "\n";
    }
  }
  return "";
}

class SwitchingProperty : public testing::AppFixture {
 protected:
  SwitchingProperty() {
    tree_.write("steamapps\\appmanifest_1172470.acf",
                "\"AppState\"\n{\n\t\"appid\"\t\t\"1172470\"\n\t\"name\"\t\t\"Apex\"\n\t\"installdir\"\t\t\"Apex\"\n}\n");
    tree_.write("steamapps\\common\\Apex\\r5apex.exe", "MZ");
    tree_.write("Mine\\Mine.exe", "MZ");
    const std::string user_image = tree_.path("Mine\\Mine.exe");
    games_ = {GameOfTest{"steam:1172470", 40400, "r5apex.exe", tree_.path("steamapps\\common\\Apex\\r5apex.exe")},
              GameOfTest{engine::user_game_id(user_image), 40500, "Mine.exe", user_image}};
  }
  ~SwitchingProperty() override {
    run_.reset();
    testing::forget_process_memory(host_);
    for (const auto& folder : {dry_world_.files, dying_world_.files}) std::filesystem::remove_all(folder);
  }

  // Everything a step leaves outside the program's memory: the machine, the
  // data folder and the games' processes as they started.
  struct World {
    std::filesystem::path files;
    engine::SimMachine machine;
    std::map<std::uint32_t, engine::SimProcess> appeared;
    std::uint64_t process_starts = 0;
  };

  World world_folder(const char* suffix) const {
    return World{dir_.path().parent_path() / (dir_.path().filename().string() + suffix), {}, {}, 0};
  }

  void keep_world(World& world) {
    world.machine = host_.machine();
    std::filesystem::remove_all(world.files);
    copy_contents(dir_.path(), world.files);
    world.appeared = appeared_;
    world.process_starts = process_starts_;
  }
  void put_world_back(const World& world) {
    host_.arrange([&](engine::SimMachine& machine) { machine = world.machine; });
    clear_data();
    copy_contents(world.files, dir_.path());
    appeared_ = world.appeared;
    process_starts_ = world.process_starts;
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

  // A fresh machine and data folder; the first start of the program follows.
  void start_sequence(std::mt19937& random, bool laptop, bool elevated) {
    run_.reset();
    stop_next_ = false;
    clear_data();
    host_ = laptop ? engine::SimHost::laptop() : engine::SimHost::desktop();
    set_elevated(elevated);
    host_.set_reg(engine::Hive::Hkcu, "Software\\Valve\\Steam", "SteamPath", engine::RegValue::sz(tree_.root()));
    constexpr engine::Genre genres[] = {engine::Genre::competitive_fps, engine::Genre::racing, engine::Genre::other};
    user_genre_ = genres[random() % std::size(genres)];
    put("user-games.json", engine::user_games_json({engine::UserGame{user_game().id, "Mine", user_game().image,
                                                                      user_genre_}}));
    if (random() % 2 == 0) put("auto.json", R"({"on":true})");
    appeared_.clear();
    for (const GameOfTest& game : games_) {
      if (random() % 2 == 0) game_appears(game);
    }
    untouched_.emplace(host_);
  }
  const GameOfTest& user_game() const { return games_[1]; }

  // The machine as it is now, without the games' processes (they come and
  // go; each one running at the end is checked against how it started), and
  // compared with rights whatever the last start had.
  engine::MachineState machine_without_games() const {
    engine::SimMachine machine = host_.machine();
    machine.elevated = true;
    std::erase_if(machine.processes, [&](const engine::SimProcess& process) {
      return std::any_of(games_.begin(), games_.end(), [&](const GameOfTest& game) { return game.pid == process.pid; });
    });
    return engine::MachineState(std::move(machine));
  }

  // The game's process starts, with the values it then has.
  void game_appears(const GameOfTest& game) {
    engine::SimProcess process;
    process.pid = game.pid;
    process.exe = game.exe;
    process.user = true;
    process.image = game.image;
    process.created = 133790120000000000ull + ++process_starts_;
    host_.add_process(process);
    appeared_[game.pid] = *host_.process(game.pid);
  }
  void game_exits(const GameOfTest& game) {
    host_.remove_process(game.pid);
    appeared_.erase(game.pid);
  }
  // Under the tuning's lock: a pass on another thread could otherwise raise a
  // process that just appeared before its starting values are kept, and the
  // quit's restore of it would then read as a change.
  void game_starts_or_exits(const GameOfTest& game, std::string& log) {
    engine::TunedProcesses& tuned = engine::process_tuning_originals();
    const std::lock_guard tuning(tuned.lock);
    const std::lock_guard lock(appeared_lock_);
    if (host_.process(game.pid)) {
      log += " " + game.exe + " exits";
      game_exits(game);
    } else {
      log += " " + game.exe + " starts";
      game_appears(game);
    }
  }

  // The games' processes that differ from how they started; with
  // `unless_kept`, only those the process tuning keeps no way back for.
  std::string changed_games(bool unless_kept) {
    std::string changed;
    engine::TunedProcesses& tuned = engine::process_tuning_originals();
    const std::lock_guard lock(tuned.lock);
    const std::lock_guard appeared_guard(appeared_lock_);
    for (const GameOfTest& game : games_) {
      const auto process = host_.process(game.pid);
      if (!process || *process == appeared_.at(game.pid)) continue;
      const bool kept = std::any_of(tuned.originals.begin(), tuned.originals.end(), [&](const auto& original) {
        return original.pid == process->pid && original.created == process->created;
      });
      if (!unless_kept || !kept) changed += game.exe + " changed\n";
    }
    return changed;
  }

  // A program that ends without its quit leaves a raised game raised (that
  // list lives in memory only): the game ends with it here, so that the end
  // checks every process the program could still put back.
  void close_games_raised_by_the_dead(std::string& log) {
    for (const GameOfTest& game : games_) {
      const auto process = host_.process(game.pid);
      if (!process || *process == appeared_.at(game.pid)) continue;
      game_exits(game);
      log += " (" + game.exe + " closed)";
    }
  }

  // A new process of the program over `host`, and the machine steps of its
  // setup hook in their order: services left paused, the apps selection, the
  // start-up reconciliation.
  void start(engine::Host& host, bool elevated, std::string& log) {
    close_games_raised_by_the_dead(log);
    run_.reset();
    testing::forget_process_memory(host_);
    set_elevated(elevated);
    log += elevated ? " | start elevated" : " | start";
    run_ = std::make_shared<ProgramRun>(host, *this);
    boost_outlives_preset_ = false;
    user_stop_.reset();
    run_->back_end.resume_paused_services();
    run_->back_end.load_apps_selection();
    run_->back_end.reconcile_groups();
  }
  // The elevation may differ from the last start; most starts have rights.
  void restart(std::mt19937& random, std::string& log) { start(killing_, random() % 3 != 0, log); }

  // The tray's quit, on the program's own quit path.
  void quit(std::string& log) {
    log += host_.is_elevated() ? " quit" : " quit without rights";
    quit_app(*run_->app, run_->back_end);
  }

  AppContext& context() { return run_->context; }

  // One main-thread command, through its row of the command table, as the
  // main loop runs it: inline, one at a time.
  void main_thread_call(std::mt19937& random, std::string& log, std::string_view name = {}) {
    const auto named = std::find_if(std::begin(k_main_thread_calls), std::end(k_main_thread_calls),
                                    [&](const MainThreadCall& call) { return call.name == name; });
    const MainThreadCall& call =
        named != std::end(k_main_thread_calls) ? *named : k_main_thread_calls[random() % std::size(k_main_thread_calls)];
    log += " " + std::string(call.name);
    shell::Invoke invoke{std::string(call.name), call.args(random), "main",
                         shell::Responder(std::string(call.name), [](bool, std::string) {})};
    (void)invoke_command(command_table(), run_->env, invoke);
  }

  // The commands the page sent while the quit ran, which the main loop runs
  // once it is done: they change nothing the quit put back, and start no
  // elevated copy. Answers what they broke.
  std::string queued_behind_the_quit(std::mt19937& random, std::string& log, const engine::MachineState& before,
                                     bool with_rights) {
    log += " | queued behind the quit:";
    for (std::size_t calls = 1 + random() % 3; calls > 0; --calls) main_thread_call(random, log);
    std::string broken = with_rights ? left_after_quit(before) : "";
    if (!run_->launcher.calls().empty()) broken += "an elevated copy was started after the quit\n";
    return broken;
  }

  // The dashboard's switches of the groups the main-thread commands decide
  // by, as the page's tasks run them beside those commands: at each of its
  // reads of prefs.json (the save of the flag among them) the switch hands
  // the main loop a turn, most often for the command that decides by it.
  void dashboard_switch(std::mt19937& random, std::string& log) {
    const DecidedGroup& row = k_main_thread_groups[random() % std::size(k_main_thread_groups)];
    const bool on = random() % 2 == 0;
    log += (on ? " +" : " -") + std::string(engine::group_id_text(row.group));
    switching_for_.store(&row);
    switch_reads() = 0;
    (void)group_set(context(), engine::group_id_text(row.group), on);
    switching_for_.store(nullptr);
  }
  static bool& dashboard_thread() {
    thread_local bool dashboard = false;
    return dashboard;
  }
  static std::size_t& switch_reads() {
    thread_local std::size_t reads = 0;
    return reads;
  }
  static bool& settings_thread() {
    thread_local bool settings = false;
    return settings;
  }
  // The main loop's turn: when a switch asked for it a command, most often
  // the one that decides by the switched group; else now and then one.
  void main_loop_turn(std::mt19937& random, std::string& log, bool turn) {
    const DecidedGroup* switching = switching_for_.load();
    if (!turn && random() % 4 != 0) return;
    main_thread_call(random, log, turn && switching && random() % 4 != 0 ? switching->command : std::string_view());
  }

  // Half the time while a preset runs, one of its groups: the switches that
  // share a group with a boost are where the two can undo each other.
  engine::GroupId pick_group(std::mt19937& random) {
    const std::optional<engine::ActiveProfile> active = book_before_step().active;
    const std::vector<engine::GroupId> preset =
        active ? engine::active_profile_groups(*active) : std::vector<engine::GroupId>{};
    if (!preset.empty() && random() % 2 == 0) return preset[random() % preset.size()];
    return engine::k_all_groups[random() % engine::k_all_groups.size()];
  }

  // The book as the step's choices read it: as it was before a hold began.
  engine::ProfileBook book_before_step() const { return book_seen_ ? *book_seen_ : engine::load_profile_book(); }

  void group_step(std::mt19937& random, std::string& log, StepEnd& end) {
    const engine::GroupId id = pick_group(random);
    const std::string id_text(engine::group_id_text(id));
    const bool on = random() % 3 != 0;
    const std::optional<engine::ActiveProfile> active = engine::load_profile_book().active;
    switch (random() % 8) {
      case 0:
      case 1:
        log += (on ? " +" : " -") + id_text;
        keep_answer(end, "group_set", {{"id", id_text}, {"on", on}}, group_set(context(), id_text, on));
        if (!on) note_user_stop(active);
        break;
      case 2:
        log += on ? " boost" : " unboost";
        keep_answer(end, "boost_set", {{"on", on}}, boost_set(context(), on));
        if (!on) note_user_stop(active);
        break;
      case 3: {
        const auto keys = engine::item_keys(id_text);
        if (keys.empty()) break;
        const std::string& key = keys[random() % keys.size()].second;
        log += " tweak " + id_text + (on ? " on" : " off");
        const Result<DashboardStatus> answer = tweak_set(context(), id_text, key, on);
        end.refused = !answer.ok();
        keep_answer(end, "tweak_set", {{"group", id_text}, {"key", key}, {"on", on}}, answer);
        break;
      }
      case 4: {
        std::vector<std::string> selected;
        for (std::size_t kind = 0; kind < engine::k_app_kind_count; ++kind) {
          if (random() % 2 == 0) selected.emplace_back(engine::app_kind_id(static_cast<engine::AppKind>(kind)));
        }
        log += " apps " + std::to_string(selected.size());
        const Result<DashboardStatus> answer = apps_select(context(), selected);
        end.refused = !answer.ok();
        keep_answer(end, "apps_select", {{"selected", selected}}, answer);
        break;
      }
      case 5:
        log += " clean_restore";
        (void)engine::clean_restore(context().host);
        break;
      default:
        log += " reconcile";
        run_->back_end.reconcile_groups();
        break;
    }
  }

  // Half the time (or always) before the running preset's game is reset or
  // removed, the user switches on one of the preset's groups: the reset must
  // keep it. Not while a file is held: the step is then the reset alone.
  void switch_on_a_preset_group(std::mt19937& random, std::string& log, const engine::ActiveProfile& active,
                                bool always) {
    const std::vector<engine::GroupId> groups = engine::active_profile_groups(active);
    if (groups.empty() || hold_ || (!always && random() % 2 != 0)) return;
    const std::string text(engine::group_id_text(groups[random() % groups.size()]));
    log += " +" + text;
    (void)group_set(context(), text, true);
  }

  void stop_step(std::string& log, StepEnd& end) {
    log += " deactivate";
    const std::optional<engine::ActiveProfile> active = engine::load_profile_book().active;
    end.refused = !games::stop_game_boost(context().host).ok();
    note_user_stop(active);
    // Refused over a file it could not read, it ended nothing; one whose end
    // the book could not record still ended the boost.
    end.boost_stopped = !end.refused || !reads_held_;
    if (end.boost_stopped) boost_outlives_preset_ = false;
  }

  // Kinds of game steps: a removal, a reset, and those that start or end a
  // boost (activate, deactivate twice, the automatic switch, the tick, the
  // removal and the reset).
  static constexpr unsigned k_remove = 6;
  static constexpr unsigned k_reset = 9;
  static constexpr unsigned k_book_commands[] = {0, 1, 1, 2, 3, k_remove, k_reset};

  // Half the time while a preset runs, on its game: a reset or a removal of
  // the running preset's game is where the switches' groups must stay. A
  // chosen kind is always on that game.
  void game_step(std::mt19937& random, std::string& log, StepEnd& end, std::optional<unsigned> kind = {}) {
    const std::optional<engine::ActiveProfile> active = book_before_step().active;
    const auto running = std::find_if(games_.begin(), games_.end(),
                                      [&](const GameOfTest& game) { return active && active->game == game.id; });
    const bool on_running = running != games_.end() && (kind || random() % 2 == 0);
    const GameOfTest& game = on_running ? *running : games_[random() % games_.size()];
    engine::Host& host = context().host;
    const bool game_active = active && active->game == game.id;
    switch (kind ? *kind : random() % 13) {
      case 0:
      case 11:
        log += " activate " + game.id;
        user_stop_.reset();
        end.refused = !games::activate_game(host, game.id).ok();
        if (engine::load_profile_book().active) boost_outlives_preset_ = false;
        break;
      case 1:
      case 12:
        stop_step(log, end);
        break;
      case 2: {
        const bool on = random() % 2 == 0;
        log += on ? " auto on" : " auto off";
        user_stop_.reset();
        const bool automatic = games::auto_boost_game_id().has_value();
        end.refused = !games::set_auto_boost(host, on).ok();
        end.boost_stopped = !on && automatic && !end.refused;
        break;
      }
      case 3: {
        log += " tick";
        const std::optional<std::string> automatic = games::auto_boost_game_id();
        run_->back_end.auto_boost_tick();
        const std::optional<std::string> after = games::auto_boost_game_id();
        // A tick that ended the boost it started promises what a stop does.
        if (automatic && !after) end.boost_stopped = true;
        if (after && after != automatic) boost_outlives_preset_ = false;
        break;
      }
      case 4:
        game_starts_or_exits(game, log);
        break;
      case 5:
        log += " poll";
        (void)games::refresh_process_status(host);
        break;
      case k_remove:
        if (game_active) switch_on_a_preset_group(random, log, *active, kind.has_value());
        log += " remove " + game.id;
        user_stop_.reset();
        end.refused = !games::remove_game(host, game.id).ok();
        end.not_active = game.id;
        end.boost_stopped = game_active;
        break;
      case 7:
        if (engine::find_user_game(user_game().id)) break;
        log += " add " + user_game().id;
        end.refused = !games::add_game(host, user_game().image, "Mine", engine::genre_id(user_genre_)).ok();
        break;
      case 8: {
        // The games screen offers presets for the games it lists.
        if (&game == &user_game() && !engine::find_user_game(game.id)) break;
        std::vector<std::string> groups;
        for (const engine::GroupId id : engine::k_all_groups) {
          if (random() % 3 == 0) groups.emplace_back(engine::group_id_text(id));
        }
        log += " preset " + game.id + " " + std::to_string(groups.size());
        end.refused = !games::set_game_profile(host, game.id, groups).ok();
        break;
      }
      case k_reset:
        if (game_active) switch_on_a_preset_group(random, log, *active, kind.has_value());
        log += " reset " + game.id;
        user_stop_.reset();
        end.refused = !games::reset_game_profile(host, game.id).ok();
        end.not_active = game.id;
        // Only the preset ends: the rule, the adapter and the paused services
        // of the boost stay until it is stopped.
        if (game_active) boost_outlives_preset_ = true;
        break;
      case 10:
        // The maintenance pass's process tuning.
        log += " maintenance";
        if (run_->back_end.has_active_game_rule()) run_->back_end.tune_game_processes();
        break;
    }
  }

  // The everyday flows where a screen and the machine meet, each step judged
  // as a drawn one is: a preset started by hand, then switched off on the
  // dashboard (one of its groups or the whole boost) before a maintenance
  // pass and a tick; the automatic boost stopped by hand while its game runs;
  // a boost's pause that ends with the services group switched on; a plan
  // chosen before the power group applies. Answers what the first step that
  // broke a promise broke.
  std::string everyday_flow(std::mt19937& random, std::string& log) {
    const GameOfTest& drawn = games_[random() % games_.size()];
    const GameOfTest& game = &drawn == &user_game() && !engine::find_user_game(drawn.id) ? games_[0] : drawn;
    engine::Host& host = context().host;
    std::vector<std::function<void(StepEnd&)>> steps;
    const auto activate = [&](StepEnd& end) {
      log += " activate " + game.id;
      user_stop_.reset();
      end.refused = !games::activate_game(host, game.id).ok();
    };
    const auto tick = [&](StepEnd&) {
      log += " tick";
      run_->back_end.auto_boost_tick();
    };
    switch (random() % 4) {
      case 0:
        log += " | everyday: a switch-off during a preset:";
        steps.emplace_back(activate);
        steps.emplace_back([&](StepEnd& end) {
          const std::optional<engine::ActiveProfile> active = engine::load_profile_book().active;
          const std::vector<engine::GroupId> groups =
              active ? engine::active_profile_groups(*active) : std::vector<engine::GroupId>{};
          if (groups.empty() || random() % 3 == 0) {
            log += " unboost";
            keep_answer(end, "boost_set", {{"on", false}}, boost_set(context(), false));
          } else {
            const std::string id(engine::group_id_text(groups[random() % groups.size()]));
            log += " -" + id;
            keep_answer(end, "group_set", {{"id", id}, {"on", false}}, group_set(context(), id, false));
          }
          note_user_stop(active);
        });
        steps.emplace_back([&](StepEnd&) {
          log += " maintenance pass";
          testing::ManualClock clock;
          maintenance_loop(run_->back_end, clock);
          clock.advance_to(k_maintenance_period);
        });
        steps.emplace_back(tick);
        break;
      case 1:
        log += " | everyday: the automatic boost stopped by hand:";
        steps.emplace_back([&](StepEnd& end) {
          log += " auto on";
          user_stop_.reset();
          end.refused = !games::set_auto_boost(host, true).ok();
          if (!host_.process(game.pid)) game_starts_or_exits(game, log);
        });
        steps.emplace_back(tick);
        steps.emplace_back([&](StepEnd& end) { stop_step(log, end); });
        steps.emplace_back(tick);
        steps.emplace_back(tick);
        break;
      case 2:
        log += " | everyday: a pause ends with the services group on:";
        steps.emplace_back(activate);
        steps.emplace_back([&](StepEnd& end) {
          log += " +services";
          keep_answer(end, "group_set", {{"id", "services"}, {"on", true}}, group_set(context(), "services", true));
        });
        steps.emplace_back([&](StepEnd& end) { stop_step(log, end); });
        break;
      default:
        log += " | everyday: a plan choice:";
        steps.emplace_back([&](StepEnd&) { main_thread_call(random, log, "power_plan_set"); });
        steps.emplace_back([&](StepEnd& end) {
          switch (random() % 3) {
            case 0:
              log += " +power";
              keep_answer(end, "group_set", {{"id", "power"}, {"on", true}}, group_set(context(), "power", true));
              break;
            case 1:
              log += " boost";
              keep_answer(end, "boost_set", {{"on", true}}, boost_set(context(), true));
              break;
            default:
              activate(end);
              break;
          }
        });
        steps.emplace_back([&](StepEnd&) {
          log += " reconcile";
          run_->back_end.reconcile_groups();
        });
        break;
    }
    for (const auto& step : steps) {
      StepEnd end;
      step(end);
      if (end.boost_stopped) boost_outlives_preset_ = false;
      if (std::string broken = broken_promises(end); !broken.empty()) return broken;
    }
    return "";
  }

  void random_step(std::mt19937& random, std::string& log, StepEnd& end) {
    if (random() % 2 == 0) {
      group_step(random, log, end);
    } else {
      game_step(random, log, end);
    }
    if (end.boost_stopped) boost_outlives_preset_ = false;
  }

  // A user's command of a concurrent sequence: mostly the boosts and the
  // groups that share the paused services with them.
  void user_command(std::mt19937& random, std::string& log) {
    const GameOfTest& game = games_[random() % games_.size()];
    engine::Host& host = context().host;
    const engine::GroupId id = random() % 2 == 0 ? engine::GroupId::services : engine::GroupId::debloat;
    const std::string id_text(engine::group_id_text(id));
    const bool on = random() % 3 != 0;
    StepEnd ignored;
    switch (random() % 12) {
      case 0:
      case 1:
        log += " activate " + game.id;
        (void)games::activate_game(host, game.id);
        break;
      case 2:
        log += " deactivate";
        (void)games::stop_game_boost(host);
        break;
      case 3:
      case 6:
      case 7:
        log += (on ? " +" : " -") + id_text;
        (void)group_set(context(), id_text, on);
        break;
      case 4: {
        const auto keys = engine::item_keys(id_text);
        if (keys.empty()) break;
        log += " tweak " + id_text + (on ? " on" : " off");
        (void)tweak_set(context(), id_text, keys[random() % keys.size()].second, on);
        break;
      }
      case 5:
        log += on ? " auto on" : " auto off";
        (void)games::set_auto_boost(host, on);
        break;
      case 8:
      case 9: {
        // The user game removed while it runs with a boost started by hand
        // and the automatic boost armed: the removal hands the page its turns,
        // which then run the automatic tick, as the tray thread may.
        const std::string& id = user_game().id;
        if (!engine::find_user_game(id)) break;
        if (!host_.process(user_game().pid)) game_starts_or_exits(user_game(), log);
        log += " auto on activate " + id + " remove " + id;
        (void)games::set_auto_boost(host, true);
        (void)games::activate_game(host, id);
        removing_ = true;
        InterleavingHost::mark_removing(true);
        (void)games::remove_game(host, id);
        InterleavingHost::mark_removing(false);
        removing_ = false;
        break;
      }
      default:
        random_step(random, log, ignored);
        break;
    }
  }

  // What the page asks meanwhile: the cleaning screen, the process status,
  // the games list and a preset, and in half its turns the cleaning screen's
  // restore; a turn during a game's removal is the tray's automatic tick or a
  // preset for the game.
  void page_poll(std::mt19937& random, std::string& log, bool turn) {
    engine::Host& host = context().host;
    if (turn && removing_) {
      // Or a preset saved for the game being removed, which must not outlive
      // its removal.
      if (random() % 2 == 0) {
        log += " preset " + user_game().id;
        (void)games::set_game_profile(host, user_game().id, {"game_mode", "timer"});
        return;
      }
      log += " tick";
      run_->back_end.auto_boost_tick();
      return;
    }
    if (turn && random() % 2 == 0) {
      log += " clean_restore";
      (void)engine::clean_restore(host);
      return;
    }
    switch (random() % 4) {
      case 0:
        (void)engine::clean_status(host);
        break;
      case 1:
        (void)games::refresh_process_status(host);
        break;
      case 2:
        // A preset for the user game, listed or not: one stored for a game
        // off the list would outlive its removal.
        (void)games::set_game_profile(host, user_game().id, {"game_mode"});
        break;
      default:
        (void)games::build_games_status(host, false);
        break;
    }
  }

  // A step, a start or a quit: what a kill may interrupt. True for a quit.
  bool killable_step(std::mt19937& random, std::string& log, bool only_quit) {
    const unsigned kind = only_quit ? 0 : random() % 8;
    StepEnd ignored;
    if (kind == 0) {
      quit(log);
    } else if (kind == 1) {
      restart(random, log);
    } else if (kind == 2 && !engine::group_snapshot(engine::load_snapshots(), "power")) {
      // Switched on without its plan, the power group copies a scheme and
      // names it.
      log += " +power";
      (void)group_set(context(), "power", true);
    } else {
      random_step(random, log, ignored);
    }
    return kind == 0;
  }

  // Runs the step once on a copy of the world, counting its changes of the
  // machine, puts the world back, then runs it again killed at one of them
  // and starts the program again. Answers what a quit with rights that ran
  // whole left behind.
  std::string killed_step(std::mt19937& random, std::string& log, bool only_quit, const engine::MachineState& before) {
    const std::uint32_t kill_draw = random();
    const std::uint32_t power_draw = random();
    std::mt19937 replay = random;
    keep_world(dry_world_);
    const testing::ProcessMemory memory = testing::keep_process_memory();
    const std::shared_ptr<ProgramRun> run = run_;
    const bool boost_outlives_preset = boost_outlives_preset_;
    const std::optional<UserStop> user_stop = user_stop_;
    std::string dry_log;
    killing_.start_counting();
    killable_step(replay, dry_log, only_quit);
    const std::size_t changes = killing_.changes();
    run_ = run;
    boost_outlives_preset_ = boost_outlives_preset;
    user_stop_ = user_stop;
    put_world_back(dry_world_);
    testing::put_process_memory_back(memory, host_);

    const bool with_rights = host_.is_elevated();
    if (changes == 0) {
      log += " | no change to kill:";
      if (!killable_step(random, log, only_quit)) return "";
      const std::string left = with_rights ? left_after_quit(before) : "";
      start(killing_, true, log);
      return left;
    }
    // Most kills of a step that copies a power scheme land at its naming:
    // that window is one change wide.
    const std::vector<std::size_t> namings = killing_.namings();
    const std::size_t at = !namings.empty() && power_draw % 4 != 0 ? namings[(power_draw / 4) % namings.size()]
                                                                    : kill_draw % changes;
    log += " | kill at change " + std::to_string(at) + " of " + std::to_string(changes) + ":";
    killing_.arm(at, [&] { keep_world(dying_world_); });
    // What the program catches of its own it catches; the rest of the
    // dying process ends here.
    bool quit_ran = false;
    try {
      quit_ran = killable_step(random, log, only_quit);
    } catch (const Killed&) {
    }
    std::string left;
    if (killing_.killed()) {
      put_world_back(dying_world_);
      log += " killed";
    } else {
      log += " (not killed)";
      if (quit_ran && with_rights) left = left_after_quit(before);
    }
    killing_.revive();
    if (only_quit) {
      start(killing_, true, log);
    } else {
      restart(random, log);
    }
    return left;
  }

  // Another program holds one of the state files for the next few steps:
  // against reads, or taken at each step's first registry change, so that
  // the step's read succeeds and its save fails.
  struct FileHold {
    std::string file;
    bool taken = false;
    std::size_t steps_left = 0;
  };

  void start_hold(std::mt19937& random, std::string& log) {
    FileHold hold;
    // Taken half the time, the book most often while a preset runs: what
    // this run remembers of an end the book could not record is tried then.
    const bool preset_runs = engine::load_profile_book().active.has_value();
    hold.taken = random() % 2 == 0;
    if (hold.taken) {
      const std::size_t drawn = random() % (k_saved_files.size() + (preset_runs ? 4 : 0));
      hold.file = k_saved_files[drawn < k_saved_files.size() ? drawn : 0];
    } else {
      hold.file = k_holdable_files[random() % k_holdable_files.size()];
    }
    hold.steps_left = 1 + random() % 3;
    log += " | " + hold.file + (hold.taken ? " taken at each registry change" : " held against reads") + " for " +
           std::to_string(hold.steps_left) + " steps:";
    hold_ = std::move(hold);
  }

  // A step while the file is held (`step`, else one drawn); answers what it
  // broke of the promises a hold adds: nothing writes over a file it could
  // not read, and a step refused over such a file changed nothing.
  std::string held_step(std::mt19937& random, std::string& log, StepEnd& end,
                        const std::function<void()>& step = {}) {
    const std::filesystem::path path = file(hold_->file);
    const Observed before = observe();
    book_seen_ = engine::load_profile_book();
    std::optional<std::optional<std::string>> taken;
    std::optional<tarvex::testing::HeldFile> held;
    if (hold_->taken) {
      killing_.at_next_registry_change([&] { taken = take(path); });
    } else if (std::filesystem::exists(path)) {
      held.emplace(path, tarvex::testing::HeldFile::Against::reads);
    }
    reads_held_ = held.has_value();
    // While the book is taken, the boost's starts and ends; while the
    // switches or the store are, the switches.
    if (step) {
      step();
    } else if (hold_->taken && hold_->file == "game-profiles.json") {
      game_step(random, log, end, k_book_commands[random() % std::size(k_book_commands)]);
      if (end.boost_stopped) boost_outlives_preset_ = false;
    } else if (hold_->taken && (hold_->file == "prefs.json" || hold_->file == "tweaks-snapshot.json")) {
      group_step(random, log, end);
    } else {
      random_step(random, log, end);
    }
    held.reset();
    killing_.at_next_registry_change(nullptr);
    reads_held_ = false;
    book_seen_.reset();

    std::string broken;
    if (taken) broken += give_back(path, *taken);
    end.book_held = hold_->file == "game-profiles.json";
    const Observed after = observe();
    const auto held_bytes = before.files.find(path);
    if (!hold_->taken && held_bytes != before.files.end() &&
        (!after.files.contains(path) || after.files.at(path) != held_bytes->second)) {
      broken += hold_->file + " was written over while it could not be read\n";
    }
    if (end.refused && !hold_->taken) {
      broken += changed_between(before, after);
      end.boost_stopped = false;
      end.not_active.reset();
    }
    if (--hold_->steps_left == 0) {
      log += " | " + hold_->file + " released:";
      // The end of a boost the book could not record is saved by the next
      // end: half the time a stop follows.
      stop_next_ = hold_->taken && random() % 2 == 0;
      hold_.reset();
    }
    return broken;
  }

  Observed observe() const {
    Observed seen{engine::MachineState(host_.machine()), {}};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
      if (entry.is_regular_file()) seen.files[entry.path()] = tarvex::testing::read_file(entry.path());
    }
    return seen;
  }

  static std::string changed_between(const Observed& before, const Observed& after) {
    std::string changed;
    if (!(after.machine == before.machine)) {
      changed += "a refused step changed the machine:\n" + engine::state_difference(before.machine, after.machine);
    }
    for (const auto& [path, bytes] : after.files) {
      const auto was = before.files.find(path);
      if (was == before.files.end() || was->second != bytes) {
        changed += "a refused step wrote " + path.filename().string() + "\n";
      }
    }
    for (const auto& [path, bytes] : before.files) {
      if (!after.files.contains(path)) changed += "a refused step removed " + path.filename().string() + "\n";
    }
    return changed;
  }

  // Another program takes the file: it can be neither read nor replaced
  // until given back. Answers what it held.
  static std::optional<std::string> take(const std::filesystem::path& path) {
    std::optional<std::string> bytes;
    if (std::filesystem::exists(path)) {
      bytes = tarvex::testing::read_file(path);
      std::filesystem::remove(path);
    }
    std::filesystem::create_directories(path / "held");
    return bytes;
  }
  static std::string give_back(const std::filesystem::path& path, const std::optional<std::string>& bytes) {
    std::string broken;
    if (!std::filesystem::is_directory(path / "held")) {
      broken += path.filename().string() + " was replaced while another program held it\n";
    }
    std::filesystem::remove_all(path);
    if (bytes) tarvex::testing::write_file(path, *bytes);
    return broken;
  }

  // The active preset game-profiles.json itself records, as the next
  // process reads it.
  std::optional<engine::ActiveProfile> recorded_active() const {
    if (!exists("game-profiles.json")) return std::nullopt;
    const std::optional<engine::ProfileBook> book = engine::parse_profile_book(contents("game-profiles.json"));
    return book ? book->active : std::nullopt;
  }

  // Whether switching the group on now would store a snapshot: tried on a
  // copy of the world.
  bool applying_would_store(engine::GroupId id) {
    const std::string_view id_text = engine::group_id_text(id);
    keep_world(dry_world_);
    (void)engine::apply_group(host_, id_text, tweaks_off_for_group(id_text));
    const bool stored = engine::group_snapshot(engine::load_snapshots(), id_text) != nullptr;
    put_world_back(dry_world_);
    return stored;
  }

  // The promises the program keeps while it runs, after any step: each one
  // broken is a line.
  std::string broken_promises(const StepEnd& end) {
    std::string broken;
    const engine::GroupSnapshot store = engine::load_snapshots();
    const GroupPrefs prefs = load_group_prefs();
    const engine::ProfileBook book = engine::load_profile_book();
    const std::vector<engine::GroupId> preset =
        book.active ? engine::active_profile_groups(*book.active) : std::vector<engine::GroupId>{};
    const std::vector<engine::GroupId> boost = games::boost_held_groups();
    const bool elevated = host_.is_elevated();
    // A stored group is held by a switch, the active preset or the running
    // boost, or its revert needs rights this process lacks, as the cleaning
    // screen tells the user.
    const bool screen_tells_rights = !engine::clean_status(host_).elevated;
    for (const auto& [id, snapshot] : engine::applied_groups(store)) {
      if (prefs[id] || contains(preset, id) || contains(boost, id)) continue;
      const std::string text(engine::group_id_text(id));
      if (!elevated && needs_rights(snapshot) && screen_tells_rights) continue;
      broken += text + " is stored but held by no switch, preset or boost\n";
    }
    // A group switched on that this process can apply is in force.
    for (const engine::GroupId id : engine::k_tracked_groups) {
      const std::string_view text = engine::group_id_text(id);
      if (!prefs[id] || engine::group_snapshot(store, text) != nullptr) continue;
      if (!elevated && engine::group_needs_admin(text)) continue;
      if (applying_would_store(id)) broken += std::string(text) + " is switched on but not applied\n";
    }
    // An end the book could record is in the file itself, for the next
    // process; one it could not is remembered for this run.
    const std::optional<engine::ActiveProfile> ended = end.book_held ? book.active : recorded_active();
    if (end.boost_stopped && ended) broken += "the stop left " + ended->game + " active\n";
    if (end.not_active && ended && ended->game == *end.not_active) {
      broken += "the step left " + ended->game + " active\n";
    }
    // After a stop, and without a preset unless a reset ended only the
    // preset, no boost runs: no process rule, no held group, no process
    // raised, no service paused.
    const bool boost_may_run = book.active || boost_outlives_preset_;
    if (!boost_may_run) {
      if (games::active_game_rule_copy()) broken += "a process rule runs with no boost\n";
      if (!boost.empty()) broken += "groups are held by no boost\n";
      broken += changed_games(false);
      const std::optional<engine::LastClean> last = engine::load_last_clean();
      if (engine::has_pending_clean_record() && !paused_for_a_reported_reason(last)) {
        broken += "services are left paused with no boost running (the last outcome: " +
                  (last && last->reason ? *last->reason : std::string("none")) + ")\n";
      }
    }
    // Whatever the program changed of a process it can still put back.
    if (boost_may_run) broken += changed_games(true);
    // A stop the user made holds while the game's process runs.
    if (user_stop_ && book.active && book.active->game == user_stop_->game) {
      const std::optional<engine::SimProcess> process = host_.process(user_stop_->pid);
      if (process && process->created == user_stop_->created) {
        broken += "the stop of " + user_stop_->game + " the user made was undone while the game kept running\n";
      }
    }
    return broken + page_disagrees(end.answer);
  }

  // A stop the user made, by hand or with a switch-off that left the preset
  // nothing, while the game ran: until that process ends or the user starts
  // a boost, nothing starts this game's boost again.
  struct UserStop {
    std::string game;
    std::uint32_t pid = 0;
    std::uint64_t created = 0;
  };
  void note_user_stop(const std::optional<engine::ActiveProfile>& before) {
    if (!before || engine::load_profile_book().active) return;
    for (const GameOfTest& game : games_) {
      if (game.id != before->game) continue;
      if (const std::optional<engine::SimProcess> process = host_.process(game.pid)) {
        user_stop_ = UserStop{game.id, process->pid, process->created};
      }
    }
  }

  // What the page reads now, and the answer it shows, that the machine and
  // the files do not hold.
  std::string page_disagrees(const std::optional<testing::ShownAnswer>& answer = std::nullopt) {
    return testing::joined_lines(testing::page_disagreements(page_world(), answer));
  }
  testing::PageWorld page_world() { return {run_->env, *untouched_, run_->timer}; }

  // What a quit with rights must leave: the machine as it started and no
  // state that could change it again.
  std::string left_after_quit(const engine::MachineState& before) {
    std::string left = changed_games(false);
    const engine::MachineState after = engine::without_created_empty_keys(machine_without_games(), before);
    if (!(after == before)) left += engine::state_difference(before, after);
    if (exists("tweaks-snapshot.json")) left += "tweaks-snapshot.json is left\n";
    if (exists("cleaner-snapshot.json")) left += "cleaner-snapshot.json is left\n";
    if (const auto active = recorded_active()) left += active->game + " is left active in game-profiles.json\n";
    if (!run_->timer.requests().empty()) left += "a timer request is left\n";
    return left;
  }

  // A removed game keeps no preset: each stored one is a listed game's.
  std::string presets_of_unlisted_games() {
    std::string left;
    const Result<engine::GamesStatus> library = games::build_games_status(host_, false);
    if (!library) return "the games list could not be read: " + library.error() + "\n";
    for (const auto& [game, preset] : engine::load_profile_book().profiles) {
      const bool listed = std::any_of(library->games.begin(), library->games.end(),
                                      [&](const engine::Game& row) { return row.id == game; });
      if (!listed) left += game + " keeps a preset but is not listed\n";
    }
    return left;
  }

  tarvex::testing::GameTree tree_;
  std::vector<GameOfTest> games_;
  engine::Genre user_genre_ = engine::Genre::other;
  std::mutex appeared_lock_;  // guards appeared_ in the concurrent sequences; after the tuning's lock
  std::map<std::uint32_t, engine::SimProcess> appeared_;
  std::uint64_t process_starts_ = 0;
  KillingHost killing_{host_};
  std::shared_ptr<ProgramRun> run_;
  std::atomic<bool> removing_{false};  // the user's thread removes a game
  std::atomic<const DecidedGroup*> switching_for_{nullptr};  // the dashboard's switch under way
  std::optional<FileHold> hold_;
  bool reads_held_ = false;                       // the held file cannot be read during this step
  std::optional<engine::ProfileBook> book_seen_;  // the book before the held step began
  bool stop_next_ = false;                        // the step after a taken book's release is a stop
  // A reset ended the running boost's preset and nothing has stopped the
  // boost since.
  bool boost_outlives_preset_ = false;
  std::optional<engine::SimHost> untouched_;  // the machine as the sequence found it
  std::optional<UserStop> user_stop_;
  World dry_world_ = world_folder("-dry");
  World dying_world_ = world_folder("-dying");
};

TEST_F(SwitchingProperty, EverySequenceKeepsItsPromisesAndEndsWithTheMachineAsItStarted) {
  const PropertySettings settings = property_settings("switching property");
  for (std::uint64_t n = 0; n < settings.sequences; ++n) {
    const std::uint64_t seed = settings.first_seed + n;
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    const bool laptop = random() % 2 == 0;
    const bool elevated = random() % 3 != 0;
    start_sequence(random, laptop, elevated);
    const engine::MachineState before = machine_without_games();
    std::string log = laptop ? "laptop" : "desktop";
    for (const GameOfTest& game : games_) {
      if (host_.process(game.pid)) log += " " + game.exe + " runs";
    }
    start(killing_, elevated, log);
    ASSERT_EQ(broken_promises({}), "") << "seed " << seed << ": " << log;
    // Its own draws, so the other steps draw as they always have.
    std::mt19937 queued(static_cast<std::uint32_t>(seed) ^ 0x9E3779B9u);

    const std::size_t steps = 4 + random() % 9;
    for (std::size_t step = 0; step < steps; ++step) {
      StepEnd end;
      std::string broken_by_hold;
      if (std::exchange(stop_next_, false)) {
        stop_step(log, end);
        ASSERT_EQ(broken_promises(end), "") << "seed " << seed << ": " << log;
        continue;
      }
      // A held file stays held over the next steps: commands, no restart.
      switch (hold_ ? 4 : random() % 18) {
        case 0:
          // The program ends without its quit.
          restart(random, log);
          break;
        case 1: {
          const bool with_rights = host_.is_elevated();
          quit(log);
          if (with_rights) {
            ASSERT_EQ(left_after_quit(before), "") << "seed " << seed << ": " << log;
          }
          ASSERT_EQ(queued_behind_the_quit(queued, log, before, with_rights), "") << "seed " << seed << ": " << log;
          restart(random, log);
          break;
        }
        case 2:
        case 3:
          broken_by_hold = killed_step(random, log, false, before);
          break;
        case 4:
        case 5:
          if (!hold_) start_hold(random, log);
          broken_by_hold = held_step(random, log, end);
          break;
        default:
          random_step(random, log, end);
          break;
      }
      ASSERT_EQ(broken_by_hold + broken_promises(end), "") << "seed " << seed << ": " << log;
    }
    if (hold_) log += " | " + hold_->file + " released:";
    hold_.reset();

    // An everyday flow, with rights, drawn apart so the steps before draw as
    // they always have.
    std::mt19937 everyday(static_cast<std::uint32_t>(seed) ^ 0x5BD1E995u);
    start(killing_, true, log);
    ASSERT_EQ(everyday_flow(everyday, log), "") << "seed " << seed << ": " << log;

    // The last start has rights; a game may be boosted, then the user may
    // switch on one of its preset's groups and reset or remove it, or stop
    // the boost while another program takes the book; the user may switch
    // everything off, then the quit, which a kill may interrupt.
    start(killing_, true, log);
    ASSERT_EQ(broken_promises({}), "") << "seed " << seed << ": " << log;
    if (random() % 2 == 0) {
      const GameOfTest& game = games_[random() % games_.size()];
      log += " activate " + game.id;
      (void)games::activate_game(killing_, game.id);
      ASSERT_EQ(broken_promises({}), "") << "seed " << seed << ": " << log;
      StepEnd end;
      std::string broken_by_hold;
      switch (random() % 3) {
        case 0:
          game_step(random, log, end, random() % 2 == 0 ? k_reset : k_remove);
          break;
        case 1:
          hold_ = FileHold{"game-profiles.json", true, 1};
          log += " | game-profiles.json taken:";
          broken_by_hold = held_step(random, log, end, [&] { stop_step(log, end); });
          break;
      }
      ASSERT_EQ(broken_by_hold + broken_promises(end), "") << "seed " << seed << ": " << log;
    }
    if (random() % 2 == 0) {
      (void)boost_set(context(), false);
      log += " unboost";
      ASSERT_EQ(broken_promises({}), "") << "seed " << seed << ": " << log;
    }
    if (random() % 3 == 0) {
      ASSERT_EQ(killed_step(random, log, true, before), "") << "seed " << seed << ": " << log;
    }
    quit(log);
    ASSERT_EQ(left_after_quit(before), "") << "seed " << seed << ": " << log;
    ASSERT_EQ(queued_behind_the_quit(queued, log, before, true), "") << "seed " << seed << ": " << log;
  }
}

// A few sequences with the user's commands on one thread, the page's polls
// (the cleaning screen's restore among them) on another, the tray thread's
// automatic tick and the maintenance loop, and the tray's quit while they run.
TEST_F(SwitchingProperty, ConcurrentSequencesEndWithTheMachineAsItStarted) {
  const PropertySettings settings = property_settings("concurrent switching property");
  const std::uint64_t sequences = std::max<std::uint64_t>(1, settings.sequences / 4);
  for (std::uint64_t n = 0; n < sequences; ++n) {
    const std::uint64_t seed = settings.first_seed + n;
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    const bool laptop = random() % 2 == 0;
    start_sequence(random, laptop, true);
    PageTurns turns;
    InterleavingHost interleaving(host_, turns);
    // The machine's data protection key, which the assistant's first key
    // makes, is there as the sequence starts.
    const std::unique_ptr<KeyProtection> protection = testing::platform_key_protection(host_);
    (void)protection->protect("warm-up");
    const engine::MachineState before = machine_without_games();
    std::string log = laptop ? "laptop" : "desktop";
    start(interleaving, true, log);

    const std::size_t commands = 6 + random() % 8;
    const std::size_t quit_after = commands / 2 + random() % (commands / 2 + 1);
    std::atomic<std::size_t> done{0};
    std::string user_log;
    std::string page_log;
    std::vector<std::thread> threads;
    // The user's, the page's, the tick's, the maintenance's and the
    // dashboard's threads, which change what the page shows, stop at rests.
    RestPoint rests(5);
    threads.emplace_back([&, thread_seed = random()] {
      std::mt19937 own(thread_seed);
      for (std::size_t i = 0; i < commands; ++i) {
        rests.between_steps();
        user_command(own, user_log);
        ++done;
      }
      rests.ended();
    });
    threads.emplace_back([&, thread_seed = random()] {
      InterleavingHost::mark_page_thread();
      std::mt19937 own(thread_seed);
      while (done < commands) {
        rests.between_steps();
        turns.serve([&](bool turn) { page_poll(own, page_log, turn); });
      }
      turns.close();
      rests.ended();
    });
    // Each loop's passes are spread over the commands' time.
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); };
    testing::ManualClock tick_clock;
    tick_clock.allow_sleeps(commands);
    tick_clock.set_on_sleep([&] {
      rests.between_steps();
      pause();
    });
    threads.emplace_back([&] {
      tray_tooltip_loop(*run_->app, run_->back_end, tick_clock);
      rests.ended();
    });
    testing::ManualClock maintenance_clock;
    maintenance_loop(run_->back_end, maintenance_clock);
    threads.emplace_back([&] {
      for (std::size_t pass = 1; pass <= commands / 2; ++pass) {
        rests.between_steps();
        maintenance_clock.advance_to(k_reconcile_period * pass);
        pause();
      }
      rests.ended();
    });
    // The dashboard's switches of the groups the main loop's commands decide
    // by, and the assistant's settings changed from two threads.
    std::string switch_log;
    PageTurns main_turns;
    PageTurns settings_turns;
    engine::set_state_file_path_hook([&](engine::StateFile file) {
      // Not at a switch's first read, its check that the files read, which
      // comes before it takes the switch lock.
      if (file == engine::StateFile::group_prefs && dashboard_thread() && ++switch_reads() > 1) {
        (void)main_turns.offer(std::chrono::milliseconds(20));
      }
      if (file == engine::StateFile::assistant_settings && settings_thread()) {
        (void)settings_turns.offer(std::chrono::milliseconds(20));
      }
      InterleavingHost::at_state_file_read(file, turns);
    });
    threads.emplace_back([&, thread_seed = random()] {
      dashboard_thread() = true;
      std::mt19937 own(thread_seed);
      for (std::size_t i = 0; i < 2 * commands; ++i) {
        rests.between_steps();
        dashboard_switch(own, switch_log);
      }
      rests.ended();
    });
    // The settings screen's changes from two threads: the assistant's key
    // and start with Windows.
    LogonList logon;
    std::atomic<std::uint64_t> clock{0};
    std::atomic<bool> first_settings_done{false};
    std::array<std::vector<AssistantChange>, 2> assistant;
    // The first hands the second a turn at each of its reads of
    // assistant.json, its writes among them; the second changes them only at
    // its turns until the first is done.
    for (std::size_t side = 0; side < assistant.size(); ++side) {
      threads.emplace_back([&, side, thread_seed = random()] {
        settings_thread() = side == 0;
        std::mt19937 own(thread_seed);
        const auto change_settings = [&](std::size_t i) {
          (void)autostart_set(logon, own() % 2 == 0);
          const unsigned kind = own() % 3;
          AssistantChange change{kind == 0 ? "sk-" + std::to_string(side) + "-" + std::to_string(i) : "", ++clock, 0,
                                 kind == 1};
          if (kind == 1) {
            (void)forget_assistant(*protection);
          } else {
            (void)configure_assistant(*protection, "", "m-" + std::to_string(i), change.key);
          }
          change.ended = ++clock;
          assistant[side].push_back(std::move(change));
        };
        std::size_t left = 2 + own() % 3;
        while (left > 0) {
          if (side == 0) {
            change_settings(left--);
          } else {
            settings_turns.serve([&](bool turn) {
              if (turn || first_settings_done) change_settings(left--);
            });
          }
        }
        if (side == 0) {
          first_settings_done = true;
          settings_turns.close();
        }
      });
    }
    // The main loop runs its commands one at a time, about one for each of
    // the user's, then the quit, then what the page sent meanwhile.
    std::mt19937 main_loop(random());
    std::string main_log;
    // Halfway and before the quit, what the page reads with the machine at
    // rest agrees with it.
    std::string at_rest;
    for (const std::size_t rest_after : {quit_after / 2, quit_after}) {
      while (done < rest_after) main_turns.serve([&](bool turn) { main_loop_turn(main_loop, main_log, turn); });
      rests.rest([&] {
        if (std::string broken = page_disagrees(); at_rest.empty() && !broken.empty()) {
          at_rest = "at rest after " + std::to_string(done) + " of the user's commands:\n" + broken;
        }
      });
    }
    quit_app(*run_->app, run_->back_end);
    main_turns.close();
    main_log += " | quit |";
    for (std::size_t calls = 1 + main_loop() % 3; calls > 0; --calls) main_thread_call(main_loop, main_log);
    for (std::thread& thread : threads) thread.join();
    engine::set_state_file_path_hook({});

    log += " | user:" + user_log + " | page:" + page_log + " | switches:" + switch_log + " | main loop:" + main_log +
           " | quit after " + std::to_string(quit_after) + " commands";
    std::vector<AssistantChange> changes = assistant[0];
    changes.insert(changes.end(), assistant[1].begin(), assistant[1].end());
    const std::string logon_apart =
        logon.is_enabled().value() == load_startup() ? "" : "the logon list and startup.json disagree\n";
    ASSERT_EQ(at_rest + left_after_quit(before) + presets_of_unlisted_games() +
                  replaced_keys_left(changes, *protection) + logon_apart,
              "")
        << "seed " << seed << ": " << log;
    run_.reset();
  }
}

// The sequences' main loop runs every main-thread row of the command table,
// with arguments the row accepts: a new main-thread command is not left out.
TEST(SwitchingPropertyCalls, TheMainLoopRunsEveryMainThreadCommand) {
  std::mt19937 random(1);
  for (const CommandRow& row : command_table()) {
    if (row.runs != Runs::main_thread) continue;
    const auto call = std::find_if(std::begin(k_main_thread_calls), std::end(k_main_thread_calls),
                                   [&](const MainThreadCall& drawn) { return drawn.name == row.name; });
    ASSERT_NE(call, std::end(k_main_thread_calls)) << row.name;
    for (int draw = 0; draw < 8; ++draw) {
      const Result<CommandArgs> args = read_command_args(row.name, row.args, call->args(random));
      EXPECT_TRUE(args.ok()) << row.name << ": " << (args.ok() ? "" : args.error());
    }
  }
}

}  // namespace
}  // namespace tarvex::app
