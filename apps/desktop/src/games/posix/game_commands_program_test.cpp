// The game commands over HTTP against the built Linux program, on a simulated
// machine whose drives hold a Steam library and on which the game runs.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "apps/desktop/src/test_support/program_process.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::app {
namespace {

using json::Json;
using tarvex::testing::read_file;
using tarvex::testing::TempDir;
using tarvex::testing::write_file;
using testing::machine_in;
using testing::Page;
using testing::ProgramProcess;

constexpr const char* k_apex = "steam:1172470";
constexpr std::uint32_t k_apex_pid = 24680;
constexpr const char* k_apex_image = "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Apex Legends\\r5apex.exe";

// The desktop machine with the game's process running, its Steam library on
// the drives, and a stand-in executable for the picker to answer.
class GameFixture {
 public:
  GameFixture() {
    const std::filesystem::path steam = dir_.path() / "drives" / "C" / "Program Files (x86)" / "Steam" / "steamapps";
    std::filesystem::create_directories(steam / "common" / "Apex Legends");
    write_file(steam / "appmanifest_1172470.acf",
               "\"AppState\"\n{\n\t\"appid\"\t\t\"1172470\"\n\t\"name\"\t\t\"Apex Legends\"\n"
               "\t\"installdir\"\t\t\"Apex Legends\"\n}\n");
    write_file(steam / "common" / "Apex Legends" / "r5apex.exe", "MZ");
    std::filesystem::create_directories(dir_.path() / "My Games");
    write_file(stand_in(), "MZ");

    engine::SimHost machine = engine::SimHost::desktop();
    engine::SimProcess game;
    game.pid = k_apex_pid;
    game.exe = "r5apex.exe";
    game.user = true;
    game.image = k_apex_image;
    game.created = 133790120000000000ull;
    machine.add_process(game);
    std::filesystem::create_directories(data() / "Tarvex");
    write_file(machine_file(), machine.to_json());
    before_ = machine.state();
  }

  std::filesystem::path data() const { return dir_.path() / "data"; }
  std::filesystem::path machine_file() const { return data() / "Tarvex" / "sim-machine.json"; }
  std::filesystem::path stand_in() const { return dir_.path() / "My Games" / "standin.exe"; }
  std::filesystem::path file(const char* name) const { return data() / "Tarvex" / name; }
  const engine::MachineState& before() const { return before_; }

  std::vector<std::string> env() const {
    return {"TARVEX_SIM_DRIVES=" + (dir_.path() / "drives").string(), "TARVEX_PICK_FILE=" + stand_in().string()};
  }

  std::optional<engine::SimProcess> process(std::uint32_t pid) const {
    const std::optional<engine::SimHost> host = engine::SimHost::from_json(read_file(machine_file()));
    return host ? host->process(pid) : std::nullopt;
  }

 private:
  TempDir dir_;
  engine::MachineState before_{engine::SimMachine{}};
};

Json answer(const shell::testing::HttpReply& reply) { return Json::parse(reply.body); }

const Json* game_in(const Json& status, const std::string& id) {
  for (const Json& game : status.at("games")) {
    if (game.at("id") == id) return &game;
  }
  return nullptr;
}

// The active preset's game in game-profiles.json, or null.
Json stored_active(const GameFixture& fixture) {
  if (!std::filesystem::exists(fixture.file("game-profiles.json"))) return nullptr;
  const Json book = Json::parse(read_file(fixture.file("game-profiles.json")));
  const Json& active = book.at("active");
  return active.is_null() ? Json(nullptr) : active.at("game");
}

// The command's answer once `done` holds, asked every half second for 10 seconds.
template <class Done>
Json answer_when(const Page& page, const char* command, Done done) {
  Json status;
  for (int i = 0; i < 20; ++i) {
    status = answer(page.call(command));
    if (done(status)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return status;
}

// What a restore leaves behind that is not the user's: keys the tweaks
// created (a restore puts values back, never keys), and the settings the
// simulated machine keeps under the program's own power plans, which are
// gone from its plan list.
bool left_by_restore(const std::string& line) {
  return line.starts_with("+ ") &&
         (line.ends_with("(empty key)") || line.find("\\PowerSchemes\\5a1c0000-") != std::string::npos);
}

// The lines of the difference that a restore should not leave.
std::vector<std::string> lost_or_changed(const engine::MachineState& before, const engine::MachineState& after) {
  std::vector<std::string> lines;
  std::istringstream difference(engine::state_difference(before, after));
  for (std::string line; std::getline(difference, line);) {
    if (!line.empty() && !left_by_restore(line)) lines.push_back(line);
  }
  return lines;
}

// Both files nested 100,000 levels deep, with the automatic boost armed (and
// the game not running) so the tray thread reads them every pass: start-up,
// the tray passes and each command read them as empty, and the program keeps
// answering. A command body as deep is an argument error.
TEST(GameCommandsProgram, DeepBookAndUserGamesReadAsEmptyAndTheProgramKeepsAnswering) {
  GameFixture fixture;
  write_file(fixture.machine_file(), engine::SimHost::desktop().to_json());
  const std::string deep = "{\"games\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  write_file(fixture.file("game-profiles.json"), deep);
  write_file(fixture.file("user-games.json"), deep);
  write_file(fixture.file("auto.json"), R"({"on":true})");
  ProgramProcess program(fixture.data(), fixture.env());
  Page page;
  const std::string url = program.first_line();
  ASSERT_TRUE(shell::testing::parse_start_url(url, page.port, page.token)) << url;

  // Asked over more than one tray pass, so the tray thread has read them too.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    const shell::testing::HttpReply reply = page.call("games_status");
    ASSERT_EQ(reply.status, 200) << reply.body;
    const Json status = answer(reply);
    EXPECT_TRUE(status.at("active").is_null()) << reply.body;
    ASSERT_EQ(status.at("games").size(), 1u) << reply.body;
    EXPECT_EQ(status.at("games").at(0).at("id"), k_apex);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  } while (std::chrono::steady_clock::now() < until);

  const shell::testing::HttpReply deep_body = page.call("games_status", deep);
  EXPECT_NE(deep_body.status, 200);
  EXPECT_EQ(answer(deep_body), "invalid args for command games_status: the arguments are not a JSON object");
  EXPECT_EQ(page.call("games_status").status, 200);
  EXPECT_EQ(program.stop(SIGTERM), 0);
}

TEST(GameCommandsProgram, DetectsAddsBoostsAndEndsGamesOverHttpAndQuitDuringABoostPutsTheMachineBack) {
  GameFixture fixture;
  ProgramProcess program(fixture.data(), fixture.env());
  Page page;
  const std::string url = program.first_line();
  ASSERT_TRUE(shell::testing::parse_start_url(url, page.port, page.token)) << url;

  // The library: the Steam game, detected on the drives.
  const shell::testing::HttpReply first = page.call("games_status");
  ASSERT_EQ(first.status, 200) << first.body;
  const Json library = answer(first);
  const Json* apex = game_in(library, k_apex);
  ASSERT_NE(apex, nullptr) << first.body;
  EXPECT_EQ(apex->at("name"), "Apex Legends");
  EXPECT_TRUE(apex->at("exe").get<std::string>().ends_with("\\Apex Legends\\r5apex.exe")) << apex->dump();
  EXPECT_TRUE(library.at("active").is_null());

  // Adding a game: the picker's path, a refused genre, then the game listed.
  const std::string picked = path_to_utf8(fixture.stand_in());
  EXPECT_EQ(answer(page.call("game_add_dialog")), picked);
  const Json add = {{"exe", picked}, {"name", nullptr}, {"genre", "Racing"}};
  const shell::testing::HttpReply racing = page.call("game_add", add.dump());
  EXPECT_NE(racing.status, 200);
  EXPECT_EQ(answer(racing), "unknown genre: Racing");
  EXPECT_FALSE(std::filesystem::exists(fixture.file("user-games.json")));
  Json add_racing = add;
  add_racing["genre"] = "racing";
  const Json added = answer(page.call("game_add", add_racing.dump()));
  bool listed = false;
  for (const Json& game : added.at("games")) listed = listed || (game.at("name") == "standin" && game.at("exe") == picked);
  EXPECT_TRUE(listed) << added.dump();
  EXPECT_EQ(answer(page.call("game_remove")),
            "invalid args `id` for command `game_remove`: command game_remove missing required key id");

  // Armed, the tick boosts the running game by itself; disarmed, it ends that
  // boost. (After a stop by hand the tick would leave the game alone while it
  // runs in the same process.)
  EXPECT_EQ(answer(page.call("game_auto_set", R"({"on":true})")), true);
  EXPECT_EQ(read_file(fixture.file("auto.json")), R"({"on":true})");
  EXPECT_EQ(answer(page.call("game_auto_get")), true);
  // The tick records its game right after the start's last step, the rule.
  const Json automatic = answer_when(page, "process_status", [](const Json& s) { return s.at("game") == k_apex; });
  ASSERT_EQ(automatic.at("game"), k_apex) << automatic.dump();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(stored_active(fixture), k_apex);
  EXPECT_EQ(answer(page.call("game_auto_set", R"({"on":false})")), false);
  EXPECT_TRUE(answer(page.call("games_status")).at("active").is_null());
  EXPECT_TRUE(stored_active(fixture).is_null());

  // A boost by hand: the preset's groups change the machine, the process is raised.
  const Json boosted = answer(page.call("game_activate", Json{{"id", k_apex}}.dump()));
  EXPECT_EQ(boosted.at("active").at("game"), k_apex) << boosted.dump();
  EXPECT_EQ(stored_active(fixture), k_apex);
  const std::optional<engine::MachineState> during = machine_in(fixture.machine_file());
  ASSERT_TRUE(during);
  EXPECT_NE(*during, fixture.before());
  const Json process = answer(page.call("process_status"));
  EXPECT_EQ(process.at("game"), k_apex);
  EXPECT_EQ(process.at("exe"), "r5apex.exe");
  EXPECT_EQ(process.at("priority"), "high");
  EXPECT_EQ(process.at("state"), "tuned") << process.dump();
  EXPECT_EQ(process.at("pid"), k_apex_pid);
  ASSERT_TRUE(fixture.process(k_apex_pid));
  EXPECT_EQ(fixture.process(k_apex_pid)->priority, engine::PriorityClass::High);

  // Stopping it puts the process back and leaves no active preset.
  const Json stopped = answer(page.call("game_deactivate"));
  EXPECT_TRUE(stopped.at("active").is_null());
  EXPECT_TRUE(stored_active(fixture).is_null());
  EXPECT_EQ(fixture.process(k_apex_pid)->priority, engine::PriorityClass::Normal);
  const Json after_stop = answer(page.call("process_status"));
  EXPECT_TRUE(after_stop.at("game").is_null());
  EXPECT_EQ(after_stop.at("restored"), 1);
  EXPECT_EQ(after_stop.at("alreadyReverted"), false);

  // Quit during a boost: the machine as it was, no active preset stored.
  ASSERT_EQ(answer(page.call("game_activate", Json{{"id", k_apex}}.dump())).at("active").at("game"), k_apex);
  EXPECT_EQ(program.stop(SIGTERM), 0);
  const std::optional<engine::MachineState> after = machine_in(fixture.machine_file());
  ASSERT_TRUE(after);
  EXPECT_EQ(lost_or_changed(fixture.before(), *after), std::vector<std::string>{});
  EXPECT_EQ(after->machine().power_schemes, fixture.before().machine().power_schemes);
  EXPECT_EQ(after->machine().active_scheme, fixture.before().machine().active_scheme);
  EXPECT_TRUE(stored_active(fixture).is_null());
}

}  // namespace
}  // namespace tarvex::app
