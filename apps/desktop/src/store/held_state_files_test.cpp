// Every file of the program's table, held against reads, under each command
// of the command table, each step of the start and each loop, over a machine
// where an automatic game boost runs beside groups the user switched on. The
// files a run without the hold asks the table for are held one at a time;
// the others all together, which the run must not notice. The table's files
// are kept apart from the data folder, and each run is checked against the
// same run with them in the data folder: a reader or writer that finds its
// file by another path than the table's is caught there. Right after each
// run, what the page reads and the answer it shows agree with the machine
// and the files, before anything puts them right.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/desktop/shell/application.hpp"
#include "apps/desktop/shell/context.hpp"
#include "apps/desktop/src/assistant/assistant_settings.hpp"
#include "apps/desktop/src/commands/group_switching.hpp"
#include "apps/desktop/src/commands/tuning_commands.hpp"
#include "apps/desktop/src/dispatch/command_table.hpp"
#include "apps/desktop/src/elevation/diagnostics_log.hpp"
#include "apps/desktop/src/elevation/elevation.hpp"
#include "apps/desktop/src/elevation/elevation_launcher.hpp"
#include "apps/desktop/src/games/auto_boost.hpp"
#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/games/game_commands.hpp"
#include "apps/desktop/src/program/back_end.hpp"
#include "apps/desktop/src/program/background.hpp"
#include "apps/desktop/src/program/setup.hpp"
#include "apps/desktop/src/startup/autostart_state.hpp"
#include "apps/desktop/src/store/elevation_request.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/store/tweaks_off.hpp"
#include "apps/desktop/src/test_support/assistant_fixture.hpp"
#include "apps/desktop/src/test_support/page_oracle.hpp"
#include "apps/desktop/src/test_support/process_memory.hpp"
#include "apps/desktop/src/test_support/program_fakes.hpp"
#include "engine/cleaner/clean_status.hpp"
#include "engine/cleaner/disk_cleaner.hpp"
#include "engine/cleaner/service_pause.hpp"
#include "engine/common/diagnostics.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/games/game_id.hpp"
#include "engine/games/user_games.hpp"
#include "engine/test_support/game_tree.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/set_aside_record.hpp"
#include "engine/tweaks/groups/tweak_item.hpp"
#include "engine/tweaks/host/save_hook.hpp"
#include "engine/tweaks/host/state_file_folder.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::shell {
AssetTable test_site_assets();
}

namespace tarvex::app {
namespace {

using engine::GroupId;
using tarvex::testing::HeldFile;

constexpr const char* k_request_nonce = "0123456789abcdef0123456789abcdef";
constexpr std::uint32_t k_game_pid = 40500;

// Start with Windows as a flag the test can read.
class FlagAutostart final : public shell::Autostart {
 public:
  Status enable() override {
    on = true;
    return {};
  }
  Status disable() override {
    on = false;
    return {};
  }
  Result<bool> is_enabled() override { return on; }
  bool on = false;
};

// The application's component over the test's flag.
class ForwardedAutostart final : public shell::Autostart {
 public:
  explicit ForwardedAutostart(FlagAutostart& flag) : flag_(flag) {}
  Status enable() override { return flag_.enable(); }
  Status disable() override { return flag_.disable(); }
  Result<bool> is_enabled() override { return flag_.is_enabled(); }

 private:
  FlagAutostart& flag_;
};

// The arguments a command of the command table is run with, beyond the
// empty object that a command taking none runs with; a command may be run
// with several. `arrange` happens on the machine first.
struct CommandCall {
  const char* command;
  json::Json args;
  std::function<void()> arrange = {};
};

// Commands of the command table no cell runs, and why.
constexpr const char* k_commands_not_run[] = {
    "game_add_dialog",  // opens the system's file dialog; the path it picks is the page's
};

// Files the table holds under every run, that no command or loop reads or
// saves: the start reads them before the back end exists (the page's server
// and the machine save them), and tests of their own hold them.
constexpr engine::StateFile k_read_before_the_back_end[] = {
    engine::StateFile::page_port,    // the page's server, as it binds
    engine::StateFile::sim_machine,  // the Linux program's machine, as it opens
};

// What one run of a command or loop answered: its error, or its answer
// (null for a loop).
struct Outcome {
  std::optional<std::string> error;
  json::Json answer;
};

Outcome answer_of(const Result<json::Json>& result) {
  if (!result) return {result.error(), nullptr};
  return {std::nullopt, *result};
}

// Times in files and answers come from the real clock, an elevation's nonce
// and a sealed key from the random source: left out, and a list ordered by
// its items' times (the activity feed) is taken in a fixed order.
bool drop_times(json::Json& value) {
  bool timed = false;
  if (value.is_object()) {
    for (const char* name : {"at", "scannedAt", "age_secs", "nonce", "apiKey"}) timed = value.erase(name) > 0 || timed;
    for (auto& [name, member] : value.items()) drop_times(member);
  } else if (value.is_array()) {
    bool items_timed = false;
    for (json::Json& item : value) items_timed = drop_times(item) || items_timed;
    if (items_timed) {
      std::sort(value.begin(), value.end(), [](const json::Json& a, const json::Json& b) { return a.dump() < b.dump(); });
    }
  }
  return timed;
}

json::Json without_times(json::Json value) {
  drop_times(value);
  return value;
}

class HeldStateFiles : public testing::AssistantFixture {
 protected:
  // One process of the program: what it owns beside the machine and the data folder.
  struct ProgramRun {
    explicit ProgramRun(HeldStateFiles& test)
        : context(test.host_, timer, test.memory_, restore_points, test.lighting_),
          back_end(context),
          app(application(test.autostart_)),
          env{*app, context, launcher} {
      context.clock = [&test] { return test.now_; };
      context.key_protection = &test.protection();
    }
    static std::unique_ptr<shell::App> application(FlagAutostart& autostart) {
      Result<shell::Context> shell_context = shell::build_context(shell::test_site_assets());
      if (!shell_context) throw std::runtime_error(shell_context.error());
      return shell::Builder().autostart(std::make_unique<ForwardedAutostart>(autostart)).build(std::move(*shell_context));
    }
    engine::SimTimer timer;
    engine::SimRestorePoints restore_points;
    AppContext context;
    BackEnd back_end;
    std::unique_ptr<shell::App> app;
    SimElevationLauncher launcher;
    CommandEnv env;
  };

  // Everything a run may change.
  struct Seen {
    engine::MachineState machine;
    std::map<std::string, std::string> files;
    std::vector<std::uint32_t> timer;
    std::size_t restore_points = 0;
    bool autostart = false;
    std::optional<games::GameBoostRule> rule;
    std::optional<std::string> automatic;
    std::vector<GroupId> boost_held;
  };

  HeldStateFiles() {
    tree_.write("steamapps\\appmanifest_1172470.acf",
                "\"AppState\"\n{\n\t\"appid\"\t\t\"1172470\"\n\t\"name\"\t\t\"Apex\"\n"
                "\t\"installdir\"\t\t\"Apex\"\n}\n");
    tree_.write("steamapps\\common\\Apex\\r5apex.exe", "MZ");
    tree_.write("Mine\\Mine.exe", "MZ");
    tree_.write("Other\\Other.exe", "MZ");
    game_ = engine::user_game_id(tree_.path("Mine\\Mine.exe"));
    keep_apart();
  }
  ~HeldStateFiles() override {
    run_.reset();
    engine::set_state_file_folder(std::nullopt);
    engine::set_state_file_path_hook({});
    testing::forget_process_memory(host_);
  }

  // The world every run starts from: timer, apps and storage switched on,
  // the user game's boost started by the tick, and gpu, one of its preset's
  // groups, switched on during the boost.
  void prepare() {
    run_.reset();
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      std::filesystem::remove_all(entry.path());
    }
    host_ = engine::SimHost::desktop();
    set_elevated(true);
    host_.set_reg(engine::Hive::Hkcu, "Software\\Valve\\Steam", "SteamPath", engine::RegValue::sz(tree_.root()));
    untouched_.emplace(host_);
    testing::forget_process_memory(host_);
    engine::set_diagnostics_sink([](std::string_view line) { append_log_line(line); });
    autostart_.on = false;
    put("user-games.json", engine::user_games_json({engine::UserGame{game_, "Mine", tree_.path("Mine\\Mine.exe"),
                                                                      engine::Genre::competitive_fps}}));
    put("auto.json", R"({"on":true})");
    put("timer.json", R"({"choice":"1ms"})");
    put("apps.json", R"({"selected":["discord","steam"]})");
    put("power-plan.json", R"({"guid":"381b4222-f694-41f0-9685-ff5bb260df2e"})");
    put("restore.json", R"({"day":)" + std::to_string(now_ / 86400) + "}");
    put("startup.json", R"({"autostart":false})");
    // A port nothing listens on: a question is refused at once, never sent out.
    put("assistant.json", R"({"baseUrl":"http://127.0.0.1:9/v1","model":"m","apiKey":"sk-stored-key"})");
    put("elevation.json", json::write_compact(json::Json{{"at", now_},
                                                         {"nonce", k_request_nonce},
                                                         {"user", current_user_name()},
                                                         {"groups", json::Json::array({"peripheral"})}}));
    put("tweaks-off.json", json::write_compact(json::Json{{"storage", json::Json::array({storage_key()})}}));
    engine::set_app_selection({engine::AppKind::discord, engine::AppKind::steam});
    // The machine's data protection key, as once a key has been sealed.
    ASSERT_TRUE(protection().protect("sk-sealed-before"));
    run_ = std::make_unique<ProgramRun>(*this);
    for (const GroupId id : {GroupId::timer, GroupId::apps, GroupId::storage}) {
      ASSERT_TRUE(set_group(context(), id, true).empty());
    }
    engine::SimProcess process;
    process.pid = k_game_pid;
    process.exe = "Mine.exe";
    process.user = true;
    process.image = tree_.path("Mine\\Mine.exe");
    process.created = 133790120000000000ull;
    host_.add_process(process);
    run_->back_end.auto_boost_tick();
    ASSERT_EQ(games::auto_boost_game_id(), game_);
    ASSERT_TRUE(set_group(context(), GroupId::gpu, true).empty());
    // The records of past outcomes, and the files the shell and the start keep.
    if (!exists("cleaner-last.json")) {
      put("cleaner-last.json",
          engine::last_clean_json({engine::CleanState::Restored, {"SysMain"}, std::nullopt, 1700000000}).dump());
    }
    engine::Report cleaned;
    cleaned.at = 1700000000;
    cleaned.removed_files = 1;
    cleaned.dry_run = false;
    put("disk-clean-last.json", engine::report_json(cleaned).dump());
    put("page-port.txt", "41234");
    put("shell-icons.txt", k_program_version);
    put("sim-machine.json", host_.to_json());
    for (const engine::StateFileRow& row : engine::k_state_files) ASSERT_TRUE(exists(row.name)) << row.name;
  }

  static std::string storage_key() { return engine::item_keys("storage").front().second; }
  static std::string debloat_key() { return engine::item_keys("debloat").front().second; }

  // The table's files live apart from the data folder here: a reader that
  // finds its file by another path than the table's finds nothing, and a
  // writer that does shows in the data folder.
  std::filesystem::path table_folder() const { return apart_ ? dir_.path() / "state files" : dir_.path() / "Tarvex"; }
  // Back in the data folder, where the program keeps them.
  void keep_in_the_data_folder() {
    apart_ = false;
    engine::set_state_file_folder(std::nullopt);
  }
  void keep_apart() {
    apart_ = true;
    engine::set_state_file_folder(table_folder());
  }
  std::filesystem::path file(std::string_view name) const { return table_folder() / path_from_utf8(name); }
  void put(std::string_view name, std::string_view bytes) const {
    std::filesystem::create_directories(table_folder());
    tarvex::testing::write_file(file(name), bytes);
  }
  std::string contents(std::string_view name) const { return tarvex::testing::read_file(file(name)); }
  bool exists(std::string_view name) const { return std::filesystem::exists(file(name)); }

  AppContext& context() { return run_->context; }

  Seen seen() {
    Seen now{host_.state(), {}, run_->timer.requests(), run_->restore_points.points().size(), autostart_.on,
             games::active_game_rule_copy(), games::auto_boost_game_id(), games::boost_held_groups()};
    for (const auto& [folder, prefix] : {std::pair{table_folder(), ""}, std::pair{dir_.path() / "Tarvex", "data folder: "}}) {
      if (!std::filesystem::is_directory(folder) || (!apart_ && *prefix != '\0')) continue;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = path_to_utf8(entry.path().filename());
        // The log, and the last outcome of a pause or restore, only report;
        // the machine's file is the machine, seen as the machine.
        if (name == "elevate.log" || name == "cleaner-last.json" || name == "sim-machine.json" ||
            entry.is_directory()) {
          continue;
        }
        const std::string bytes = tarvex::testing::read_file(entry.path());
        json::Json parsed = json::Json::parse(bytes, nullptr, false);
        now.files[prefix + name] = parsed.is_discarded() ? bytes : without_times(std::move(parsed)).dump();
      }
    }
    return now;
  }

  // What differs; `brief` names a changed file without its bytes.
  static std::string difference(const Seen& expected, const Seen& actual, bool brief = false) {
    std::ostringstream out;
    if (!(expected.machine == actual.machine)) out << engine::state_difference(expected.machine, actual.machine);
    for (const auto& [name, bytes] : expected.files) {
      const auto found = actual.files.find(name);
      if (found == actual.files.end()) {
        out << name << " is gone\n";
      } else if (found->second != bytes) {
        out << name << (brief ? " changed" : ": " + bytes + " became " + found->second) << "\n";
      }
    }
    for (const auto& [name, bytes] : actual.files) {
      if (!expected.files.contains(name)) out << name << " appeared" << (brief ? "" : ": " + bytes) << "\n";
    }
    if (expected.timer != actual.timer) out << "the timer requests changed\n";
    if (expected.restore_points != actual.restore_points) out << "the restore points changed\n";
    if (expected.autostart != actual.autostart) out << "start with Windows changed\n";
    if (expected.rule != actual.rule) out << "the boost's process rule changed\n";
    if (expected.automatic != actual.automatic) out << "the automatic game changed\n";
    if (expected.boost_held != actual.boost_held) out << "the boost's held groups changed\n";
    return out.str();
  }

  struct Reader {
    std::string name;
    std::function<Outcome()> run;
    std::function<void()> arrange = {};  // what happens on the machine before it
    std::string command = {};            // the page's command it runs, with its arguments
    json::Json args = {};
  };

  // The calls with arguments; every other command runs with none.
  std::vector<CommandCall> command_calls() {
    const json::Json none = json::Json::object();
    return {
        {"elevate", {{"requested", json::Json::array({"peripheral"})}}, [this] { set_elevated(false); }},
        {"boot_note", {{"message", "boot ok after 1 read(s)"}}},
        {"apps_select", {{"selected", json::Json::array({"chrome"})}}},
        {"timer_set", {{"choice", "default"}}},
        {"power_plan_set", {{"guid", "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"}}},
        {"tweak_set", {{"group", "storage"}, {"key", storage_key()}, {"on", true}}},
        // A group kept applied while a tweak is switched off: it writes the
        // others again, and only its revert puts the tweak's value back.
        {"tweak_set",
         {{"group", "debloat"}, {"key", debloat_key()}, {"on", false}},
         [this] { ASSERT_TRUE(set_group(context(), GroupId::debloat, true).empty()); }},
        {"boost_set", {{"on", true}}},
        {"boost_set", {{"on", false}}},
        {"group_set", {{"id", "peripheral"}, {"on", true}}},
        {"group_set",
         {{"id", "peripheral"}, {"on", true}},
         [this] { put("restore.json", R"({"day":)" + std::to_string(now_ / 86400 - 1) + "}"); }},
        {"group_set", {{"id", "gpu"}, {"on", false}}},
        {"autostart_set", {{"on", true}}},
        {"game_add", {{"exe", path_to_utf8(tree_.native("Other\\Other.exe"))}, {"name", "Other"}, {"genre", "moba"}}},
        {"game_remove", {{"id", game_}}},
        {"game_activate", {{"id", "steam:1172470"}}},
        {"game_activate", {{"id", "steam:1172470"}}, [this] { ASSERT_TRUE(games::stop_game_boost(host_).ok()); }},
        {"game_profile_set", {{"id", game_}, {"groups", json::Json::array({"power", "gpu"})}}},
        {"game_profile_reset", {{"id", game_}}},
        {"game_auto_set", {{"on", false}}},
        {"rgb_status", {{"ask", false}}},
        {"assistant_configure", {{"baseUrl", ""}, {"model", "other-model"}, {"apiKey", ""}}},
        {"assistant_ask", {{"message", "what does the timer do?"}}},
    };
  }

  // Each command of the command table with its calls, then each step of the
  // start and each loop.
  std::vector<Reader> readers() {
    std::vector<Reader> all;
    const std::vector<CommandCall> calls = command_calls();
    for (const CommandRow& row : command_table()) {
      if (std::find(std::begin(k_commands_not_run), std::end(k_commands_not_run), row.name) !=
          std::end(k_commands_not_run)) {
        continue;
      }
      std::vector<CommandCall> own;
      for (const CommandCall& call : calls) {
        if (call.command == row.name) own.push_back(call);
      }
      if (own.empty() && row.args.empty()) own.push_back({row.name.data(), json::Json::object()});
      EXPECT_FALSE(own.empty()) << "with what arguments does the table run " << row.name << "?";
      for (const CommandCall& call : own) {
        all.push_back({std::string(row.name) + " " + call.args.dump(),
                       [this, &row, args = call.args] {
                         Result<CommandArgs> read = read_command_args(row.name, row.args, args);
                         if (!read) throw std::runtime_error(read.error());
                         return answer_of(row.body(run_->env, *read));
                       },
                       call.arrange, std::string(row.name), call.args});
      }
    }
    const std::vector<Reader> steps = {
        {"the start: start with Windows by default",
         [this] {
           run_->back_end.sync_autostart_default(*run_->app);
           return Outcome{};
         }},
        {"the start: the shell's icon refresh",
         [this] {
           refresh_shell_icons_once(run_->back_end);
           return Outcome{};
         },
         // A marker of an older version: the refresh runs and saves the marker.
         [this] { put("shell-icons.txt", "0.0.0"); }},
        {"the start: the services a boost left paused",
         [this] {
           run_->back_end.resume_paused_services();
           return Outcome{};
         }},
        {"the start: the apps selection, then the reconciliation",
         [this] {
           run_->back_end.load_apps_selection();
           run_->back_end.reconcile_groups();
           return Outcome{};
         }},
        {"the elevation hand-off",
         [this] {
           resume_elevation_handoff(context(), {"tarvex", std::string("--elevation-nonce=") + k_request_nonce});
           return Outcome{};
         }},
        {"the reconciliation",
         [this] {
           run_->back_end.reconcile_groups();
           return Outcome{};
         }},
        {"the maintenance pass",
         [this] {
           testing::ManualClock clock;
           maintenance_loop(run_->back_end, clock);
           clock.advance_to(k_maintenance_period);
           return Outcome{};
         }},
        {"the automatic tick",
         [this] {
           run_->back_end.auto_boost_tick();
           return Outcome{};
         }},
        {"the automatic tick once the game has exited",
         [this] {
           run_->back_end.auto_boost_tick();
           return Outcome{};
         },
         [this] { host_.remove_process(k_game_pid); }},
    };
    all.insert(all.end(), steps.begin(), steps.end());
    return all;
  }

  // The tray's quit of the current run, on the program's own quit path.
  void quit() {
    Result<shell::Context> shell_context = shell::build_context(shell::test_site_assets());
    if (!shell_context) throw std::runtime_error(shell_context.error());
    const std::unique_ptr<shell::App> app = shell::Builder().build(std::move(*shell_context));
    quit_app(*app, run_->back_end);
  }

  // A new process of the program over the same machine and data folder.
  void restart() {
    run_.reset();
    testing::forget_process_memory(host_);
    engine::set_diagnostics_sink([](std::string_view line) { append_log_line(line); });
    run_ = std::make_unique<ProgramRun>(*this);
  }

  // The files whose path the call asked for.
  static std::set<engine::StateFile> files_asked(const std::function<void()>& call) {
    std::set<engine::StateFile> asked;
    engine::set_state_file_path_hook([&asked](engine::StateFile file) { asked.insert(file); });
    call();
    engine::set_state_file_path_hook({});
    return asked;
  }

  // The state files the call saved or removed, or tried to.
  static std::set<engine::StateFile> files_saved(const std::function<void()>& call) {
    std::set<std::filesystem::path> paths;
    std::mutex paths_lock;  // saves may come from the pool's threads
    engine::set_save_hook([&](const std::filesystem::path& path) -> Status {
      const std::lock_guard guard(paths_lock);
      paths.insert(path.lexically_normal());
      return {};
    });
    call();
    engine::set_save_hook({});
    std::set<engine::StateFile> saved;
    for (const engine::StateFileRow& row : engine::k_state_files) {
      if (paths.contains(engine::state_file_path(row.file).lexically_normal())) saved.insert(row.file);
    }
    return saved;
  }

  // Each table file's bytes, nothing for one that is not there.
  std::map<engine::StateFile, std::optional<std::string>> table_bytes() const {
    std::map<engine::StateFile, std::optional<std::string>> bytes;
    for (const engine::StateFileRow& row : engine::k_state_files) {
      bytes[row.file] = exists(row.name) ? std::optional<std::string>(contents(row.name)) : std::nullopt;
    }
    return bytes;
  }

  std::string log() const {
    return AppFixture::exists("elevate.log") ? AppFixture::contents("elevate.log") : std::string();
  }

  // What the page shows right after the run, its answer among it, that the
  // machine and the files do not hold. `apart` leaves out what the world the
  // run started from, or the same run without a hold, showed of the same row
  // or screen: each of those answers for it by its own name.
  std::vector<std::string> shown_otherwise(const Reader& reader, const Outcome& outcome,
                                           const std::vector<std::string>& apart = {}) {
    std::optional<testing::ShownAnswer> answer;
    if (!outcome.error && !reader.command.empty()) answer = testing::ShownAnswer{reader.command, reader.args, outcome.answer};
    std::vector<std::string> lines = testing::page_disagreements({run_->env, *untouched_, run_->timer}, answer);
    std::erase_if(lines, [&](const std::string& line) {
      return std::any_of(apart.begin(), apart.end(),
                         [&](const std::string& seen) { return testing::disagreement_claim(seen) == testing::disagreement_claim(line); });
    });
    return lines;
  }
  // What the page shows of the world every run starts from that the machine
  // does not hold.
  std::vector<std::string> shown_at_start() {
    prepare();
    return shown_otherwise({}, {});
  }

  tarvex::testing::GameTree tree_;
  std::string game_;
  FlagAutostart autostart_;
  bool apart_ = true;
  // The disk clean's other targets, inside the test's tree.
  tarvex::testing::ScopedEnv temp_{"TEMP", tree_.path("Temp")};
  tarvex::testing::ScopedEnv system_root_{"SystemRoot", tree_.path("Windows")};
  std::unique_ptr<ProgramRun> run_;
  std::optional<engine::SimHost> untouched_;  // the machine before the program first changed it
};

TEST_F(HeldStateFiles, EachReaderOfAFileThatCannotBeReadAnswersItsErrorChangingNothingOrDoesAllItWould) {
  std::set<engine::StateFile> covered;
  const std::vector<std::string> shown_first = shown_at_start();
  EXPECT_EQ(testing::joined_lines(shown_first), "") << "the world every run starts from: the page says";
  for (const Reader& reader : readers()) {
    prepare();
    if (reader.arrange) reader.arrange();
    Outcome expected;
    const std::set<engine::StateFile> asked = files_asked([&] { expected = reader.run(); });
    ASSERT_FALSE(expected.error) << reader.name << ": " << *expected.error;
    const Seen expected_after = seen();
    std::vector<std::string> shown_unheld = shown_otherwise(reader, expected, shown_first);
    EXPECT_EQ(testing::joined_lines(shown_unheld), "") << reader.name << " without a hold: the page then says";
    shown_unheld.insert(shown_unheld.end(), shown_first.begin(), shown_first.end());
    {
      // The same run with the files where the program keeps them: one that
      // finds its file by another path than the table's ran without it above.
      keep_in_the_data_folder();
      prepare();
      if (reader.arrange) reader.arrange();
      const Outcome in_place = reader.run();
      const Seen in_place_after = seen();
      keep_apart();
      EXPECT_EQ(in_place.error, expected.error) << reader.name << " reads a file by another path than the table's";
      EXPECT_EQ(without_times(in_place.answer), without_times(expected.answer))
          << reader.name << " reads a file by another path than the table's";
      EXPECT_EQ(difference(expected_after, in_place_after), "")
          << reader.name << " reads or writes a file by another path than the table's";
    }
    std::set<std::string> kept;  // the files the run leaves in place
    for (const engine::StateFileRow& row : engine::k_state_files) {
      if (exists(row.name)) kept.emplace(row.name);
    }
    for (const engine::StateFile file : asked) {
      const std::string name(engine::state_file_name(file));
      prepare();
      if (reader.arrange) reader.arrange();
      if (!exists(name)) continue;  // asked for, but absent where the arrangement left it: nothing to hold
      covered.insert(file);
      const Seen before = seen();
      const std::string bytes = contents(name);
      Outcome outcome;
      {
        const HeldFile held(engine::state_file_path(file), HeldFile::Against::reads);
        outcome = reader.run();
      }
      const Seen after = seen();
      const std::string cell = reader.name + " with " + name + " held: ";
      EXPECT_EQ(testing::joined_lines(shown_otherwise(reader, outcome, shown_unheld)), "")
          << cell << "the page then says otherwise than the machine and the files";
      // A run that removes the file anyway (forgetting the assistant) may.
      if (kept.contains(name)) {
        EXPECT_EQ(contents(name), bytes) << cell << "wrote over the file it could not read";
      }
      if (outcome.error) {
        // Or, where the hold refuses the removal too, the removal's error.
        const bool named = outcome.error->find(name + " could not be read: ") != std::string::npos ||
                           outcome.error->find(name + " could not be removed: ") != std::string::npos;
        EXPECT_TRUE(named) << cell << *outcome.error;
        EXPECT_EQ(difference(before, after), "") << cell << "answered " << *outcome.error << " but changed";
      } else if (outcome.answer.is_null() && difference(before, after).empty()) {
        // A loop that cannot read what it decides by leaves everything alone.
      } else {
        EXPECT_EQ(without_times(outcome.answer), without_times(expected.answer)) << cell << "answered otherwise";
        EXPECT_EQ(difference(expected_after, after), "") << cell << "did otherwise";
      }
    }
    // The files it did not ask the table for, all held at once: it must not
    // notice them.
    prepare();
    if (reader.arrange) reader.arrange();
    std::vector<std::unique_ptr<HeldFile>> held;
    std::string names;
    for (const engine::StateFileRow& row : engine::k_state_files) {
      // A file the arrangement left absent (a boost's files after its stop)
      // has nothing to hold.
      if (asked.contains(row.file) || !exists(row.name)) continue;
      held.push_back(std::make_unique<HeldFile>(engine::state_file_path(row.file), HeldFile::Against::reads));
      names += std::string(names.empty() ? "" : ", ") + std::string(row.name);
    }
    const Outcome outcome = reader.run();
    while (!held.empty()) held.pop_back();  // last held first: each hands back the rights it found
    const std::string cell = reader.name + " with the files it never asked for held (" + names + "): ";
    EXPECT_EQ(testing::joined_lines(shown_otherwise(reader, outcome, shown_unheld)), "")
        << cell << "the page then says otherwise than the machine and the files";
    EXPECT_FALSE(outcome.error) << cell << *outcome.error;
    EXPECT_EQ(without_times(outcome.answer), without_times(expected.answer)) << cell << "answered otherwise";
    EXPECT_EQ(difference(expected_after, seen()), "") << cell << "did otherwise";
  }
  for (const engine::StateFile file : k_read_before_the_back_end) covered.insert(file);
  for (const engine::StateFileRow& row : engine::k_state_files) {
    EXPECT_TRUE(covered.contains(row.file)) << "no reader of " << row.name;
  }
}

// The first `count` lines of `text`, and how many more there are.
std::string first_lines(const std::string& text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t line = 0; line < count && at != std::string::npos; ++line) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos || at >= text.size()) return text;
  const auto more = std::count(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), '\n');
  return text.substr(0, at) + "  ... " + std::to_string(more) + " more lines\n";
}

// A file that only keeps a past outcome for display.
bool shows_a_past_outcome(engine::StateFile file) {
  return std::any_of(std::begin(engine::k_state_files), std::end(engine::k_state_files),
                     [&](const engine::StateFileRow& row) {
                       return row.file == file && row.rule == engine::StateFileRule::record;
                     });
}

// The same world, each state file held against saves (as a backup tool
// holding it without delete sharing) under each command and loop that saves
// it. Which ones save a file is taken from the writers themselves: the files
// a run without the hold saves, each through the writers' seam, which must
// have seen every file the run changed. A cell either answers the save's
// error, naming the file, and changes nothing, or does all it would. Every
// cell that does neither is listed at the end.
TEST_F(HeldStateFiles, EachWriterOfAFileThatCannotBeSavedAnswersItsErrorChangingNothingOrDoesAllItWould) {
  std::set<engine::StateFile> covered;
  std::vector<std::string> broken;
  const std::vector<std::string> shown_first = shown_at_start();
  if (!shown_first.empty()) {
    broken.push_back("the world every cell starts from: the page says otherwise than the machine and the files:\n" +
                     testing::joined_lines(shown_first));
  }
  for (const Reader& writer : readers()) {
    prepare();
    if (writer.arrange) writer.arrange();
    const std::map<engine::StateFile, std::optional<std::string>> bytes_before = table_bytes();
    Outcome expected;
    const std::set<engine::StateFile> saved = files_saved([&] { expected = writer.run(); });
    ASSERT_FALSE(expected.error) << writer.name << ": " << *expected.error;
    const Seen expected_after = seen();
    // A file changed past the seam has no cell under this writer, whatever
    // other writers of it have.
    const std::map<engine::StateFile, std::optional<std::string>> bytes_after = table_bytes();
    for (const engine::StateFileRow& row : engine::k_state_files) {
      EXPECT_TRUE(bytes_before.at(row.file) == bytes_after.at(row.file) || saved.contains(row.file))
          << writer.name << " changes " << row.name << " without the writers' seam, so no cell holds it there";
    }
    std::vector<std::string> shown_unheld = shown_otherwise(writer, expected, shown_first);
    if (!shown_unheld.empty()) {
      broken.push_back(writer.name + " without a hold: the page then says otherwise than the machine and the files:\n" +
                       first_lines(testing::joined_lines(shown_unheld), 12));
    }
    shown_unheld.insert(shown_unheld.end(), shown_first.begin(), shown_first.end());
    quit();
    engine::reopen_quit_gate();
    const engine::MachineState expected_quit = host_.state();
    // A quit of the machine the run found: what a refused run that changed
    // nothing leaves after the quit (keys a tweak creates stay, empty, so the
    // quit after the run without the hold may leave more).
    prepare();
    if (writer.arrange) writer.arrange();
    quit();
    engine::reopen_quit_gate();
    const engine::MachineState untouched_quit = host_.state();
    for (const engine::StateFile file : saved) {
      const std::string name(engine::state_file_name(file));
      covered.insert(file);
      prepare();
      if (writer.arrange) writer.arrange();
      const Seen before = seen();
      Outcome outcome;
      {
        const HeldFile held(engine::state_file_path(file), HeldFile::Against::saves);
        outcome = writer.run();
      }
      const Seen after = seen();
      const std::string cell = std::string(writer.name) + " with " + name + " held against saves: ";
      // What the user sees right after it, before anything puts it right.
      const std::vector<std::string> shown = shown_otherwise(writer, outcome, shown_unheld);
      // Whether the files still say what the machine holds, with the file
      // free again: a reconciliation changes nothing, and a quit leaves the
      // machine as after the run without the hold.
      const auto files_say_otherwise = [&](const engine::MachineState& quit_leaves) {
        const engine::MachineState held_after = host_.state();
        run_->back_end.reconcile_groups();
        std::string otherwise = engine::state_difference(held_after, host_.state());
        if (!otherwise.empty()) otherwise = "a reconciliation then changed:\n" + otherwise;
        quit();
        engine::reopen_quit_gate();
        const std::string left = engine::state_difference(quit_leaves, host_.state());
        if (!left.empty()) otherwise += "a quit then left:\n" + left;
        return otherwise;
      };
      std::string fault;
      if (outcome.error) {
        const bool named = outcome.error->find(name + " could not be written: ") != std::string::npos ||
                           outcome.error->find(name + " could not be removed: ") != std::string::npos;
        if (!named) fault += "answered an error that does not name the file: " + *outcome.error + "\n";
        const std::string changed = difference(before, after, true);
        if (!changed.empty()) fault += "answered " + *outcome.error + " but changed:\n" + changed;
      } else if (outcome.answer.is_null() && difference(before, after).empty()) {
        // A loop that cannot save what it would change leaves everything alone.
      } else if (without_times(outcome.answer) != without_times(expected.answer) ||
                 !difference(expected_after, after).empty()) {
        const bool answered_as_done = without_times(outcome.answer) == without_times(expected.answer);
        const bool changed_nothing = difference(before, after).empty();
        if (answered_as_done && changed_nothing && !shows_a_past_outcome(file)) {
          // The answer says it did all it would, yet nothing was saved. A
          // past outcome kept for display may go unrecorded, as its log says.
          fault += "answered as the run without the hold, but changed and saved nothing\n";
        } else {
          // Done otherwise, as when a service pause is kept or a switch's
          // row answers its failure: sound only while the files record
          // everything the run left on the machine.
          const bool machine_as_found = before.machine == after.machine;
          const std::string otherwise = files_say_otherwise(machine_as_found ? untouched_quit : expected_quit);
          if (!otherwise.empty()) {
            fault += "answered ok, the files saying otherwise than the machine: " + otherwise;
            if (!changed_nothing) fault += "after the run changed:\n" + difference(before, after, true);
          }
        }
      }
      if (!shown.empty()) {
        fault += std::string(outcome.error ? "answered " + *outcome.error : "answered as done") +
                 ", the page then saying otherwise than the machine and the files:\n" + testing::joined_lines(shown);
      }
      if (!fault.empty()) broken.push_back(cell + first_lines(fault, 12));
    }
  }
  for (const engine::StateFileRow& row : engine::k_state_files) {
    if (std::find(std::begin(k_read_before_the_back_end), std::end(k_read_before_the_back_end), row.file) !=
        std::end(k_read_before_the_back_end)) {
      continue;
    }
    EXPECT_TRUE(covered.contains(row.file))
        << "no command or loop of this table saves " << row.name
        << ": add the one that saves it to readers(), with the arrangement that makes it save";
  }
  std::string listed;
  for (const std::string& cell : broken) listed += "\n" + cell;
  EXPECT_TRUE(broken.empty()) << broken.size() << " cells neither refused nor did all they would:" << listed;
}

// A quit puts back all it can without the file and says in the log which
// file kept the rest: once the file reads again, the quit steps that read it
// put back what is left, and the machine is as a quit leaves it.
TEST_F(HeldStateFiles, AQuitThatCannotReadAFilePutsBackTheRestAndLogsIt) {
  const struct {
    engine::StateFile file;
    std::vector<void (BackEnd::*)()> steps;
  } readers[] = {
      {engine::StateFile::profile_book, {&BackEnd::deactivate_profile}},
      // The pause's end leaves stopped what a group still applied keeps so.
      {engine::StateFile::snapshot_store, {&BackEnd::restore_all_groups, &BackEnd::restore_services}},
      {engine::StateFile::pause_record, {&BackEnd::restore_services}},
  };
  prepare();
  const std::set<engine::StateFile> asked = files_asked([&] { quit(); });
  engine::reopen_quit_gate();
  restart();
  const Seen expected = seen();
  for (const engine::StateFile file : asked) {
    const std::string name(engine::state_file_name(file));
    if (engine::k_state_files[static_cast<std::size_t>(file)].rule == engine::StateFileRule::record) {
      // The quit records its outcome there: it puts back all it would, and
      // the record it cannot read stays as it was.
      prepare();
      const std::string bytes = contents(name);
      {
        const HeldFile held(engine::state_file_path(file), HeldFile::Against::reads);
        quit();
      }
      engine::reopen_quit_gate();
      EXPECT_EQ(contents(name), bytes) << name << " held, the quit wrote over it";
      restart();
      EXPECT_EQ(difference(expected, seen()), "") << name << " held, the quit left something";
      continue;
    }
    const auto reader =
        std::find_if(std::begin(readers), std::end(readers), [&](const auto& row) { return row.file == file; });
    ASSERT_NE(reader, std::end(readers)) << "which quit step reads " << name << "?";
    prepare();
    const Seen before = seen();
    const std::string log_before = log();
    {
      const HeldFile held(engine::state_file_path(file), HeldFile::Against::reads);
      quit();
    }
    engine::reopen_quit_gate();
    EXPECT_EQ(seen().files.at(name), before.files.at(name)) << name;
    const std::string logged = log().substr(log_before.size());
    EXPECT_NE(logged.find(name + " could not be read: "), std::string::npos)
        << name << " held, the quit logged:\n" << logged;
    restart();
    for (const auto step : reader->steps) (run_->back_end.*step)();
    EXPECT_EQ(difference(expected, seen()), "") << name << " held, the quit left more than the file keeps";
  }
}

// A quit puts back all it can when a file cannot be saved and says in the
// log which file it is; once the file can be saved again, the next start
// finishes the record without putting anything back on the machine: machine
// and files are as a quit and a start leave them.
TEST_F(HeldStateFiles, AQuitThatCannotSaveAFilePutsBackWhatItCanLogsItAndTheNextStartFinishesTheRecord) {
  const auto start = [this] {
    restart();
    run_->back_end.resume_paused_services();
    run_->back_end.reconcile_groups();
  };
  prepare();
  const std::set<engine::StateFile> saved = files_saved([&] { quit(); });
  engine::reopen_quit_gate();
  start();
  const Seen expected = seen();
  EXPECT_FALSE(saved.empty()) << "the quit saved no state file";
  for (const engine::StateFile file : saved) {
    const std::string name(engine::state_file_name(file));
    prepare();
    const std::string log_before = log();
    {
      const HeldFile held(engine::state_file_path(file), HeldFile::Against::saves);
      quit();
    }
    engine::reopen_quit_gate();
    const std::string logged = log().substr(log_before.size());
    EXPECT_TRUE(logged.find(name + " could not be written: ") != std::string::npos ||
                logged.find(name + " could not be removed: ") != std::string::npos)
        << name << " held against saves, the quit logged:\n" << logged;
    start();
    EXPECT_EQ(difference(expected, seen(), true), "")
        << name << " held against saves through the quit, the next start left";
  }
}

// As these files always were: read as the default, replaced by the change,
// and no copy is kept.
struct Change {
  const char* name;
  std::function<std::optional<std::string>()> make;  // the error, or nothing when it went through
  std::function<bool()> reads_as_default;
  const char* written;  // how the file starts once the change went through
};

template <class T>
std::optional<std::string> error_of(const Result<T>& result) {
  if (result) return std::nullopt;
  return result.error();
}

class MalformedStateFiles : public testing::AssistantFixture {
 protected:
  std::vector<Change> changes() {
    return {
        {"prefs.json",
         [] {
           return error_of(update_group_prefs([](GroupPrefs& prefs) {
             prefs[GroupId::islc] = true;
             return true;
           }));
         },
         [] { return load_group_prefs() == GroupPrefs{}; }, R"({"timer":false,"islc":true,"game_mode":false,)"},
        {"timer.json", [] { return error_of(save_timer_pref(engine::TimerChoice::OneMs)); },
         [] { return !load_timer_pref(); }, R"({"choice":"1ms"})"},
        {"apps.json", [] { return error_of(save_apps_pref({"steam"})); }, [] { return !load_apps_pref(); },
         R"({"selected":["steam"]})"},
        {"auto.json", [] { return error_of(save_auto_boost(false)); }, [] { return !load_auto_boost(); },
         R"({"on":false})"},
        {"restore.json", [] { return error_of(save_restore_day(1)); }, [] { return !load_restore_day(); },
         R"({"day":1})"},
        {"power-plan.json", [] { return error_of(save_power_plan_pref("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c")); },
         [] { return !load_power_plan_pref(); }, R"({"guid":"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"})"},
        {"startup.json", [] { return error_of(save_startup(false)); }, [] { return !load_startup(); },
         R"({"autostart":false})"},
        {"tweaks-off.json", [] { return error_of(set_tweak_off("gpu", "hklm|e|f", true)); },
         [] { return !load_tweaks_off(); }, R"({"gpu":["hklm|e|f"]})"},
        {"elevation.json", [] { return error_of(save_elevation_request({"power"})); },
         [] { return !take_elevation_request(k_request_nonce); }, R"({"at":)"},
        {"assistant.json", [this] { return error_of(configure_assistant(protection(), "", "other-model", "")); },
         [this] { return load_assistant_settings(protection()).value() == AssistantSettings{}; },
         R"({"baseUrl":"https://api.openai.com/v1","model":"other-model","apiKey":")"},
    };
  }
};

TEST_F(MalformedStateFiles, AMalformedFileReadsAsItsDefaultAndTheChangeReplacesIt) {
  for (const Change& change : changes()) {
    put(change.name, "{\"unfinished\":");
    EXPECT_TRUE(change.reads_as_default()) << change.name;
    const std::optional<std::string> error = change.make();
    EXPECT_FALSE(error) << change.name << ": " << *error;
    EXPECT_TRUE(contents(change.name).starts_with(change.written)) << contents(change.name);
    EXPECT_TRUE(tarvex::testing::set_aside_copies(file(change.name)).empty()) << change.name;
    std::filesystem::remove(file(change.name));
  }
}

}  // namespace
}  // namespace tarvex::app
