// Every state file of the program's table, held against reads, under each
// command and loop that reads it, over a machine where an automatic game boost
// runs beside groups the user switched on. Which ones read a file is taken
// from the table itself: the paths a run without the hold asks it for.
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
#include "apps/desktop/src/elevation/diagnostics_log.hpp"
#include "apps/desktop/src/elevation/elevation.hpp"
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
#include "apps/desktop/src/test_support/process_memory.hpp"
#include "apps/desktop/src/test_support/program_fakes.hpp"
#include "engine/cleaner/clean_status.hpp"
#include "engine/common/diagnostics.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/games/game_id.hpp"
#include "engine/games/user_games.hpp"
#include "engine/test_support/game_tree.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/set_aside_record.hpp"
#include "engine/tweaks/groups/tweak_item.hpp"
#include "engine/tweaks/host/save_hook.hpp"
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

// What one run of a command or loop answered: its error, or its answer
// (null for a loop).
struct Outcome {
  std::optional<std::string> error;
  json::Json answer;
};

template <class T>
Outcome answer_of(const Result<T>& result, json::Json (*to_json)(const T&)) {
  if (!result) return {result.error(), nullptr};
  return {std::nullopt, to_json(*result)};
}

json::Json dashboard_json(const DashboardStatus& status) { return dashboard_status_json(status); }
json::Json games_json(const engine::GamesStatus& status) { return engine::games_status_json(status); }
json::Json assistant_json(const AssistantStatus& status) { return assistant_status_json(status); }
json::Json flag_json(const bool& flag) { return json::Json(flag); }

// As the command answers the cleaning screen's record.
Outcome clean_outcome(const engine::CleanStatus& status) {
  if (status.unread) return {status.unread, nullptr};
  if (status.unsaved) return {status.unsaved, nullptr};
  return {std::nullopt, engine::clean_status_json(status)};
}

// Times in files and answers come from the real clock: left out.
void drop_times(json::Json& value) {
  if (value.is_object()) {
    for (const char* name : {"at", "scannedAt", "age_secs"}) value.erase(name);
    for (auto& [name, member] : value.items()) drop_times(member);
  } else if (value.is_array()) {
    for (json::Json& item : value) drop_times(item);
  }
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
        : context(test.host_, timer, test.memory_, restore_points, test.lighting_), back_end(context) {
      context.clock = [&test] { return test.now_; };
      context.key_protection = &test.protection();
    }
    engine::SimTimer timer;
    engine::SimRestorePoints restore_points;
    AppContext context;
    BackEnd back_end;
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
  }
  ~HeldStateFiles() override {
    run_.reset();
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
    testing::forget_process_memory(host_);
    engine::set_diagnostics_sink([](std::string_view line) { append_log_line(line); });
    autostart_.on = false;
    put("user-games.json", engine::user_games_json({engine::UserGame{game_, "Mine", tree_.path("Mine\\Mine.exe"),
                                                                      engine::Genre::competitive_fps}}));
    put("auto.json", R"({"on":true})");
    put("timer.json", R"({"choice":"1ms"})");
    put("apps.json", R"({"selected":["discord"]})");
    put("power-plan.json", R"({"guid":"381b4222-f694-41f0-9685-ff5bb260df2e"})");
    put("restore.json", R"({"day":)" + std::to_string(now_ / 86400) + "}");
    put("startup.json", R"({"autostart":false})");
    put("assistant.json", R"({"baseUrl":"https://example.com/v1","model":"m","apiKey":"sk-stored-key"})");
    put("elevation.json", json::write_compact(json::Json{{"at", now_},
                                                         {"nonce", k_request_nonce},
                                                         {"user", current_user_name()},
                                                         {"groups", json::Json::array({"peripheral"})}}));
    put("tweaks-off.json", json::write_compact(json::Json{{"storage", json::Json::array({storage_key()})}}));
    engine::set_app_selection({engine::AppKind::discord});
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
    for (const engine::StateFileRow& row : engine::k_state_files) ASSERT_TRUE(exists(row.name)) << row.name;
  }

  static std::string storage_key() { return engine::item_keys("storage").front().second; }

  AppContext& context() { return run_->context; }

  Seen seen() {
    Seen now{host_.state(), {}, run_->timer.requests(), run_->restore_points.points().size(), autostart_.on,
             games::active_game_rule_copy(), games::auto_boost_game_id(), games::boost_held_groups()};
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "Tarvex")) {
      const std::string name = path_to_utf8(entry.path().filename());
      // The log, and the last outcome of a pause or restore, only report.
      if (name == "elevate.log" || name == "cleaner-last.json") continue;
      const std::string bytes = tarvex::testing::read_file(entry.path());
      json::Json parsed = json::Json::parse(bytes, nullptr, false);
      now.files[name] = parsed.is_discarded() ? bytes : without_times(std::move(parsed)).dump();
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
    const char* name;
    std::function<Outcome()> run;
    std::function<void()> arrange = {};  // what happens on the machine before it
  };

  std::vector<Reader> readers() {
    const std::string other = "steam:1172470";
    return {
        {"dashboard_status", [this] { return answer_of(build_dashboard_status(context()), dashboard_json); }},
        {"boost_set on", [this] { return answer_of(boost_set(context(), true), dashboard_json); }},
        {"boost_set off", [this] { return answer_of(boost_set(context(), false), dashboard_json); }},
        {"group_set on", [this] { return answer_of(group_set(context(), "peripheral", true), dashboard_json); }},
        {"group_set off", [this] { return answer_of(group_set(context(), "gpu", false), dashboard_json); }},
        {"group_set on a day after the last restore point",
         [this] { return answer_of(group_set(context(), "peripheral", true), dashboard_json); },
         [this] { put("restore.json", R"({"day":)" + std::to_string(now_ / 86400 - 1) + "}"); }},
        {"tweak_set",
         [this] { return answer_of(tweak_set(context(), "storage", storage_key(), true), dashboard_json); }},
        {"timer_set", [this] { return answer_of(timer_set(context(), "default"), dashboard_json); }},
        {"power_plan_set",
         [this] {
           return answer_of(power_plan_set(context(), "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"), dashboard_json);
         }},
        {"apps_select", [this] { return answer_of(apps_select(context(), {"chrome"}), dashboard_json); }},
        {"game_activate", [this, other] { return answer_of(games::activate_game(host_, other), games_json); }},
        {"game_deactivate", [this] { return answer_of(games::stop_game_boost(host_), games_json); }},
        {"game_profile_reset", [this] { return answer_of(games::reset_game_profile(host_, game_), games_json); }},
        {"game_remove", [this] { return answer_of(games::remove_game(host_, game_), games_json); }},
        {"game_auto_set off", [this] { return answer_of(games::set_auto_boost(host_, false), flag_json); }},
        {"game_auto_get", [] { return answer_of(games::auto_boost_switch(), flag_json); }},
        {"game_add",
         [this] {
           return answer_of(games::add_game(host_, path_to_utf8(tree_.native("Other\\Other.exe")), "Other", "moba"),
                            games_json);
         }},
        {"game_profile_set",
         [this] { return answer_of(games::set_game_profile(host_, game_, {"power", "gpu"}), games_json); }},
        {"games_status", [this] { return answer_of(games::build_games_status(host_, false), games_json); }},
        {"clean_status", [this] { return clean_outcome(engine::clean_status(host_)); }},
        {"clean_restore", [this] { return clean_outcome(engine::clean_restore(host_)); }},
        {"autostart_set", [this] { return answer_of(autostart_set(autostart_, true), flag_json); }},
        {"assistant_configure",
         [this] { return answer_of(configure_assistant(protection(), "", "other-model", ""), assistant_json); }},
        {"the elevation hand-off",
         [this] {
           resume_elevation_handoff(context(), {"tarvex", std::string("--elevation-nonce=") + k_request_nonce});
           return Outcome{};
         }},
        {"the reconciliation", [this] {
           run_->back_end.reconcile_groups();
           return Outcome{};
         }},
        {"the maintenance pass", [this] {
           testing::ManualClock clock;
           maintenance_loop(run_->back_end, clock);
           clock.advance_to(k_maintenance_period);
           return Outcome{};
         }},
        {"the automatic tick", [this] {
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

  std::string log() const { return exists("elevate.log") ? contents("elevate.log") : std::string(); }

  tarvex::testing::GameTree tree_;
  std::string game_;
  FlagAutostart autostart_;
  std::unique_ptr<ProgramRun> run_;
};

TEST_F(HeldStateFiles, EachReaderOfAFileThatCannotBeReadAnswersItsErrorChangingNothingOrDoesAllItWould) {
  std::set<engine::StateFile> covered;
  for (const Reader& reader : readers()) {
    prepare();
    if (reader.arrange) reader.arrange();
    Outcome expected;
    const std::set<engine::StateFile> asked = files_asked([&] { expected = reader.run(); });
    ASSERT_FALSE(expected.error) << reader.name << ": " << *expected.error;
    const Seen expected_after = seen();
    for (const engine::StateFile file : asked) {
      const std::string name(engine::state_file_name(file));
      covered.insert(file);
      prepare();
      if (reader.arrange) reader.arrange();
      const Seen before = seen();
      Outcome outcome;
      {
        const HeldFile held(engine::state_file_path(file), HeldFile::Against::reads);
        outcome = reader.run();
      }
      const Seen after = seen();
      const std::string cell = std::string(reader.name) + " with " + name + " held: ";
      if (outcome.error) {
        EXPECT_NE(outcome.error->find(name + " could not be read: "), std::string::npos) << cell << *outcome.error;
        EXPECT_EQ(difference(before, after), "") << cell << "answered " << *outcome.error << " but changed";
      } else if (outcome.answer.is_null() && difference(before, after).empty()) {
        // A loop that cannot read what it decides by leaves everything alone.
      } else {
        EXPECT_EQ(without_times(outcome.answer), without_times(expected.answer)) << cell << "answered otherwise";
        EXPECT_EQ(difference(expected_after, after), "") << cell << "did otherwise";
      }
    }
  }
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

// The same world, each state file held against saves (as a backup tool
// holding it without delete sharing) under each command and loop that saves
// it. Which ones save a file is taken from the writers themselves: the files
// a run without the hold saves. A cell either answers the save's error,
// naming the file, and changes nothing, or does all it would. Every cell
// that does neither is listed at the end.
TEST_F(HeldStateFiles, EachWriterOfAFileThatCannotBeSavedAnswersItsErrorChangingNothingOrDoesAllItWould) {
  std::set<engine::StateFile> covered;
  std::vector<std::string> broken;
  for (const Reader& writer : readers()) {
    prepare();
    if (writer.arrange) writer.arrange();
    Outcome expected;
    const std::set<engine::StateFile> saved = files_saved([&] { expected = writer.run(); });
    ASSERT_FALSE(expected.error) << writer.name << ": " << *expected.error;
    const Seen expected_after = seen();
    quit();
    engine::reopen_quit_gate();
    const engine::MachineState expected_quit = host_.state();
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
      // Whether the files still say what the machine holds, with the file
      // free again: a reconciliation changes nothing, and a quit leaves the
      // machine as after the run without the hold.
      const auto files_say_otherwise = [&] {
        const engine::MachineState held_after = host_.state();
        run_->back_end.reconcile_groups();
        std::string otherwise = engine::state_difference(held_after, host_.state());
        if (!otherwise.empty()) otherwise = "a reconciliation then changed:\n" + otherwise;
        quit();
        engine::reopen_quit_gate();
        const std::string left = engine::state_difference(expected_quit, host_.state());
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
        // Done otherwise, as when a service pause is kept: sound only while
        // the files record everything the run left on the machine.
        const std::string otherwise = files_say_otherwise();
        if (!otherwise.empty()) fault += "answered ok, the files saying otherwise than the machine: " + otherwise;
      }
      if (!fault.empty()) broken.push_back(cell + first_lines(fault, 6));
    }
  }
  for (const engine::StateFileRow& row : engine::k_state_files) {
    EXPECT_TRUE(covered.contains(row.file))
        << "no command or loop of this table saves " << row.name
        << ": add the one that saves it to readers(), with the arrangement that makes it save";
  }
  std::string listed;
  for (const std::string& cell : broken) listed += "\n" + cell;
  EXPECT_TRUE(broken.empty()) << broken.size() << " cells neither refused nor did all they would:" << listed;
}

// A quit puts back all it can without the file and says in the log which
// file kept the rest: once the file reads again, the one quit step that
// reads it puts back what is left, and the machine is as a quit leaves it.
TEST_F(HeldStateFiles, AQuitThatCannotReadAFilePutsBackTheRestAndLogsIt) {
  const struct {
    engine::StateFile file;
    void (BackEnd::*step)();
  } readers[] = {
      {engine::StateFile::profile_book, &BackEnd::deactivate_profile},
      {engine::StateFile::snapshot_store, &BackEnd::restore_all_groups},
      {engine::StateFile::pause_record, &BackEnd::restore_services},
  };
  prepare();
  const std::set<engine::StateFile> asked = files_asked([&] { quit(); });
  engine::reopen_quit_gate();
  restart();
  const Seen expected = seen();
  for (const engine::StateFile file : asked) {
    const std::string name(engine::state_file_name(file));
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
    (run_->back_end.*reader->step)();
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
         [this] { return load_assistant_settings(protection()) == AssistantSettings{}; },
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
