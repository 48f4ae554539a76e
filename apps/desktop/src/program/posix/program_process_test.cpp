// Starts the built program as the page's tests and scripts do, and drives it
// over its loopback server.
#include <arpa/inet.h>
#include <brotli/decode.h>
#include <netinet/in.h>
#include <signal.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "apps/desktop/shell/ipc_server.hpp"
#include "apps/desktop/shell/test_support/http_client.hpp"
#include "apps/desktop/src/test_support/program_process.hpp"
#include "apps/desktop/src/test_support/recording_server.hpp"
#include "engine/common/posix/unique_fd.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/eventually.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/groups/game_mode.hpp"

namespace tarvex::app {
namespace {

using tarvex::testing::TempDir;
using tarvex::testing::eventually;

using testing::CannedAnswer;
using testing::Page;
using testing::ProgramProcess;
using testing::RecordingServer;
using testing::machine_in;

TEST(ProgramProcess, ServesThePageAndItsCommandsAndEndsOnTerminationWithCodeZero) {
  TempDir data;
  ProgramProcess program(data.path());
  const std::string url = program.first_line();
  Page page;
  ASSERT_TRUE(shell::testing::parse_start_url(url, page.port, page.token)) << url;

  const shell::testing::HttpReply document = shell::testing::http_request(page.port, {});
  EXPECT_EQ(document.status, 200);
  EXPECT_EQ(document.headers.at("content-encoding"), "br");

  EXPECT_EQ(page.call("ui_ready").body, "null");
  EXPECT_EQ(page.call("Command_x").body, R"("Command Command_x not found")");
  EXPECT_EQ(shell::testing::ipc_call(page.port, "wrong", "ui_ready").status, 403);
  shell::testing::HttpRequest other_host;
  other_host.host = "localhost:" + std::to_string(page.port);
  EXPECT_EQ(shell::testing::http_request(page.port, other_host).status, 403);

  EXPECT_EQ(program.stop(SIGTERM), 0);
  // The simulated machine is kept in the data folder.
  EXPECT_TRUE(std::filesystem::exists(data.path() / "Tarvex" / "sim-machine.json"));
}

json::Json group_of(const json::Json& status, const std::string& id) {
  for (const json::Json& group : status.at("groups")) {
    if (group.at("id") == id) return group;
  }
  return nullptr;
}

// Boosts, switches one group off, then ends the program with SIGTERM (the
// tray's quit); answers the machine before and after, and checks the files.
void boost_then_quit(std::optional<engine::MachineState>& before, std::optional<engine::MachineState>& after) {
  TempDir data;
  const std::filesystem::path folder = data.path() / "Tarvex";
  const std::filesystem::path machine_file = folder / "sim-machine.json";
  const std::filesystem::path snapshot = folder / "tweaks-snapshot.json";
  ProgramProcess program(data.path());
  Page page;
  const std::string url = program.first_line();
  ASSERT_TRUE(shell::testing::parse_start_url(url, page.port, page.token)) << url;

  const shell::testing::HttpReply first = page.call("dashboard_status");
  ASSERT_EQ(first.status, 200) << first.body;
  before = machine_in(machine_file);
  ASSERT_TRUE(before);
  EXPECT_EQ(*before, engine::SimHost::desktop().state());

  const shell::testing::HttpReply boosted = page.call("boost_set", R"({"on":true})");
  ASSERT_EQ(boosted.status, 200) << boosted.body;
  const json::Json boosted_status = json::Json::parse(boosted.body);
  EXPECT_EQ(group_of(boosted_status, "game_mode").at("on"), true);
  const std::optional<engine::MachineState> changed = machine_in(machine_file);
  ASSERT_TRUE(changed);
  EXPECT_NE(*changed, *before);
  EXPECT_TRUE(std::filesystem::exists(snapshot));

  const shell::testing::HttpReply one_off = page.call("group_set", R"({"id":"bios_tuner","on":false})");
  ASSERT_EQ(one_off.status, 200) << one_off.body;
  EXPECT_EQ(group_of(json::Json::parse(one_off.body), "bios_tuner").at("on"), false);
  const std::string prefs = tarvex::testing::read_file(folder / "prefs.json");
  EXPECT_NE(prefs.find(R"("bios_tuner":false)"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find(R"("power":true)"), std::string::npos) << prefs;

  EXPECT_EQ(program.stop(SIGTERM), 0);
  after = machine_in(machine_file);
  EXPECT_FALSE(std::filesystem::exists(snapshot));
  EXPECT_EQ(tarvex::testing::read_file(folder / "prefs.json"), prefs);
}

TEST(ProgramProcess, BoostChangesTheMachineAndQuittingRestoresEveryGroupWhilePrefsStay) {
  std::optional<engine::MachineState> before;
  std::optional<engine::MachineState> after;
  boost_then_quit(before, after);
  ASSERT_TRUE(after);
}

// The whole machine back as it was, but for the keys the groups' writes
// created: a restore puts values back, never keys, so those stay empty.
TEST(ProgramProcess, QuittingLeavesTheMachineExactlyAsItStarted) {
  std::optional<engine::MachineState> before;
  std::optional<engine::MachineState> after;
  boost_then_quit(before, after);
  ASSERT_TRUE(before && after);
  const engine::MachineState compared = engine::without_created_empty_keys(*after, *before);
  EXPECT_EQ(compared, *before) << engine::state_difference(*before, compared);
}

std::string brotli_decoded(const std::string& compressed) {
  std::string out(1 << 20, '\0');
  std::size_t size = out.size();
  if (BrotliDecoderDecompress(compressed.size(), reinterpret_cast<const std::uint8_t*>(compressed.data()), &size,
                              reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS) {
    return "<not a brotli stream>";
  }
  out.resize(size);
  return out;
}

TEST(ProgramProcess, ServesThePagesOwnBuildOnThePortOfTheLastRun) {
  TempDir data;
  unsigned short first_port = 0;
  {
    ProgramProcess program(data.path());
    std::string token;
    ASSERT_TRUE(shell::testing::parse_start_url(program.first_line(), first_port, token));
    const std::string document = brotli_decoded(shell::testing::http_request(first_port, {}).body);
    EXPECT_EQ(document.find("shell test site"), std::string::npos) << document;
    EXPECT_NE(document.find("tx-brand"), std::string::npos) << document;
    EXPECT_NE(document.find("<div id=\"root\"></div>"), std::string::npos) << document;
    EXPECT_EQ(program.stop(SIGTERM), 0);
  }
  EXPECT_EQ(tarvex::testing::read_file(data.path() / "Tarvex" / "page-port.txt"), std::to_string(first_port));
  // The page's origin, and with it its local storage, is the same again.
  ProgramProcess again(data.path());
  unsigned short second_port = 0;
  std::string token;
  ASSERT_TRUE(shell::testing::parse_start_url(again.first_line(), second_port, token));
  EXPECT_EQ(second_port, first_port);
  EXPECT_EQ(again.stop(SIGTERM), 0);
}

TEST(ProgramProcess, RefusesACallFromAForeignPageBeforeAnythingRuns) {
  TempDir data;
  ProgramProcess program(data.path());
  Page page;
  ASSERT_TRUE(shell::testing::parse_start_url(program.first_line(), page.port, page.token));
  const std::filesystem::path folder = data.path() / "Tarvex";
  ASSERT_EQ(page.call("dashboard_status").status, 200);
  const std::string machine = tarvex::testing::read_file(folder / "sim-machine.json");

  // Even with the token (a page that learnt it): the Origin decides.
  shell::testing::HttpRequest foreign;
  foreign.method = "POST";
  foreign.target = "/ipc/group_set";
  foreign.headers[shell::k_token_header] = page.token;
  foreign.headers["Origin"] = "http://evil.example";
  foreign.body = R"({"id":"game_mode","on":true})";
  const shell::testing::HttpReply refused = shell::testing::http_request(page.port, foreign);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.headers.count("access-control-allow-origin"), 0u);
  foreign.method = "OPTIONS";
  EXPECT_EQ(shell::testing::http_request(page.port, foreign).status, 403);

  EXPECT_EQ(tarvex::testing::read_file(folder / "sim-machine.json"), machine);
  EXPECT_FALSE(std::filesystem::exists(folder / "tweaks-snapshot.json"));
  EXPECT_FALSE(std::filesystem::exists(folder / "prefs.json"));
  EXPECT_EQ(program.stop(SIGTERM), 0);
}

// Quitting while group_set calls are still coming in: once the quit path has
// restored the group, no call queued behind it may apply it again.
TEST(ProgramProcess, QuittingDuringGroupSetCallsLeavesNoSnapshotAndTheMachineAsItStarted) {
  TempDir data;
  const std::filesystem::path folder = data.path() / "Tarvex";
  // The group's keys exist already: a restore puts values back, never keys.
  engine::SimHost start = engine::SimHost::desktop();
  for (const engine::RegTweak& item : engine::game_mode_items()) start.create_reg_key(item.hive, item.path);
  const std::filesystem::path machine_file = data.path() / "machine.json";
  tarvex::testing::write_file(machine_file, start.to_json());

  ProgramProcess program(data.path(), {"TARVEX_SIM_MACHINE=" + machine_file.string()});
  Page page;
  ASSERT_TRUE(shell::testing::parse_start_url(program.first_line(), page.port, page.token));
  ASSERT_EQ(page.call("group_set", R"({"id":"game_mode","on":true})").status, 200);
  ASSERT_TRUE(std::filesystem::exists(folder / "tweaks-snapshot.json"));

  std::atomic<bool> stop{false};
  std::atomic<int> answered{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([&] {
      while (!stop.load()) {
        if (page.call("group_set", R"({"id":"game_mode","on":true})").status != 200) return;
        ++answered;
      }
    });
  }
  while (answered.load() < 8) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(program.stop(SIGTERM), 0);
  stop.store(true);
  for (std::thread& caller : callers) caller.join();

  EXPECT_FALSE(std::filesystem::exists(folder / "tweaks-snapshot.json"));
  const std::optional<engine::MachineState> after = machine_in(machine_file);
  ASSERT_TRUE(after);
  EXPECT_EQ(*after, start.state()) << engine::state_difference(start.state(), *after);
}

// The events of one folder, for a test that acts between two steps of the
// programs that use it.
class FolderWatch {
 public:
  explicit FolderWatch(const std::filesystem::path& folder) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (fd_) ::inotify_add_watch(fd_.get(), folder.c_str(), IN_OPEN | IN_MOVED_TO);
  }

  // Waits for an event of `mask` on the entry `name`; false when none comes.
  bool wait_for(std::string_view name, std::uint32_t mask) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    alignas(inotify_event) char buffer[4096];
    while (fd_) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd ready{fd_.get(), POLLIN, 0};
      if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
      const ssize_t got = ::read(fd_.get(), buffer, sizeof buffer);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & mask) != 0 && event->len > 0 && name == event->name) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }

 private:
  engine::UniqueFd fd_;
};

// A start while the last run quits mid-boost waits for it to end before it
// reads the machine: run on the copy the quit was still putting back, its
// first change would write the boost's values back for good. The ending
// program is held halfway through putting the machine back until the new
// start has come to the single-instance guard.
TEST(ProgramProcess, AStartDuringAQuitMidBoostRunsOnTheMachineTheQuitLeft) {
  TempDir data;
  const std::filesystem::path folder = data.path() / "Tarvex";
  const std::filesystem::path machine_file = folder / "sim-machine.json";
  ProgramProcess first(data.path());
  Page page;
  ASSERT_TRUE(shell::testing::parse_start_url(first.first_line(), page.port, page.token));
  ASSERT_EQ(page.call("dashboard_status").status, 200);
  const std::optional<engine::MachineState> before = machine_in(machine_file);
  ASSERT_TRUE(before);
  ASSERT_EQ(page.call("boost_set", R"({"on":true})").status, 200);

  FolderWatch watch(folder);
  first.send(SIGTERM);
  ASSERT_TRUE(watch.wait_for("sim-machine.json", IN_MOVED_TO)) << "the quit put nothing back";
  first.send(SIGSTOP);
  ProgramProcess second(data.path());
  ASSERT_TRUE(watch.wait_for("tarvex.lock", IN_OPEN)) << "the new start never came to the guard";
  first.send(SIGCONT);
  EXPECT_EQ(first.wait(std::chrono::seconds(60)), 0);

  Page again;
  ASSERT_TRUE(shell::testing::parse_start_url(second.first_line(), again.port, again.token));
  ASSERT_EQ(again.call("group_set", R"({"id":"game_mode","on":true})").status, 200);
  ASSERT_EQ(again.call("group_set", R"({"id":"game_mode","on":false})").status, 200);
  EXPECT_EQ(second.stop(SIGTERM), 0);
  const std::optional<engine::MachineState> after = machine_in(machine_file);
  ASSERT_TRUE(after);
  const engine::MachineState compared = engine::without_created_empty_keys(*after, *before);
  EXPECT_EQ(compared, *before) << engine::state_difference(*before, compared);
}

// A stand-in browser that logs each start into `log` and stays up.
std::filesystem::path stand_in_browser(const TempDir& folder, const std::filesystem::path& log) {
  const std::filesystem::path script = folder.path() / "browser.sh";
  tarvex::testing::write_file(script, "#!/bin/sh\necho started >> '" + log.string() + "'\nexec sleep 60\n");
  ::chmod(script.c_str(), 0755);
  return script;
}

TEST(ProgramProcess, AMinimizedStartOpensNoWindowWhileANormalStartLoadsThePage) {
  for (const bool minimized : {true, false}) {
    TempDir data;
    const std::filesystem::path log = data.path() / "browser.log";
    ProgramProcess program(data.path(), {"TARVEX_BROWSER=" + stand_in_browser(data, log).string()},
                           minimized ? std::vector<std::string>{"--minimized"} : std::vector<std::string>{});
    Page page;
    ASSERT_TRUE(shell::testing::parse_start_url(program.first_line(), page.port, page.token));
    // The setup hook has run once a main-thread command answers.
    EXPECT_EQ(page.call("ui_ready").body, "null");
    if (minimized) {
      EXPECT_FALSE(eventually([&] { return std::filesystem::exists(log); }, std::chrono::seconds(1)))
          << "a --minimized start opened a window";
    } else {
      // The stand-in's shell creates the log before it writes the line.
      EXPECT_TRUE(eventually([&] { return tarvex::testing::read_file(log).ends_with('\n'); })) << "no browser was started";
      EXPECT_EQ(tarvex::testing::read_file(log), "started\n");
    }
    EXPECT_EQ(program.stop(SIGTERM), 0);
  }
}

// A second start is handed to the running program, which shows its window;
// when it has none to show, the second start prints the page's address (with
// its token) before it ends, so the user still has a way to the page.
TEST(ProgramProcess, ASecondStartPrintsThePagesAddressWhenNoWindowCanShowIt) {
  TempDir folder;
  const struct {
    const char* what;
    std::string browser;
    bool printed;
  } rows[] = {
      {"no browser asked for", "none", true},
      {"no display for the usual browser", "", true},
      {"a browser window", stand_in_browser(folder, folder.path() / "browser.log").string(), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir data;
    ProgramProcess first(data.path(), {"TARVEX_BROWSER=" + row.browser});
    const std::string url = first.first_line();
    Page page;
    ASSERT_TRUE(shell::testing::parse_start_url(url, page.port, page.token)) << url;
    EXPECT_EQ(page.call("ui_ready").body, "null");
    ProgramProcess second(data.path(), {"TARVEX_BROWSER=" + row.browser});
    EXPECT_EQ(second.first_line(), row.printed ? url : "");
    EXPECT_EQ(second.wait(std::chrono::seconds(60)), 0);
    EXPECT_EQ(first.stop(SIGTERM), 0);
  }
}

bool accepts_connections(unsigned short port) {
  const engine::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return fd && ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

// A relaunch while the program quits with a question waiting on a service
// that never answers: the quit does not wait out the question, and the new
// start waits for the ending program and then runs itself.
TEST(ProgramProcess, AStartDuringAQuitThatAQuestionHoldsWaitsForItAndThenServesThePage) {
  // Far below the question's own limit (30 s), far above a quit's or a
  // start's time on a busy machine.
  constexpr std::chrono::seconds k_limit{15};
  RecordingServer service;
  service.answer_with(CannedAnswer::silent());
  TempDir data;
  ProgramProcess first(data.path());
  Page page;
  ASSERT_TRUE(shell::testing::parse_start_url(first.first_line(), page.port, page.token));
  const json::Json settings = {{"baseUrl", service.base_url()}, {"model", "m"}, {"apiKey", "sk-test-1"}};
  ASSERT_EQ(page.call("assistant_configure", json::write_compact(settings)).status, 200);
  std::future<shell::testing::HttpReply> asked =
      std::async(std::launch::async, [&page] { return page.call("assistant_ask", R"({"message":"تایمر"})"); });
  ASSERT_TRUE(eventually([&] { return service.connections() == 1; })) << "the question never reached the service";

  first.send(SIGTERM);
  // The quit path has run once the server stops listening (a call could
  // wait for a main loop that has ended); the question still waits.
  ASSERT_TRUE(eventually([&] { return !accepts_connections(page.port); }, k_limit));
  ProgramProcess second(data.path());
  const std::optional<std::string> url = second.first_line_within(k_limit);
  ASSERT_TRUE(url) << "no program served the page within " << k_limit.count() << " s of the relaunch";
  Page again;
  ASSERT_TRUE(shell::testing::parse_start_url(*url, again.port, again.token)) << *url;
  EXPECT_EQ(again.call("ui_ready").body, "null");

  EXPECT_EQ(first.wait(k_limit), 0);
  // The ending program's answer, if any, went nowhere: its server had stopped.
  EXPECT_EQ(asked.wait_for(k_limit), std::future_status::ready);
  EXPECT_EQ(second.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace tarvex::app
