/*
 * Runs both halves of the elevated hand-off in one process, with a simulated launcher in place of
 * the consent prompt and a list of exit codes in place of ending the application. A test marks the
 * host as elevated or not, calls elevate or the resume step, and then examines elevation.json,
 * prefs.json, the log and the launcher's recorded calls. Where a test covers the whole road, it
 * runs elevate first, reads the nonce from the recorded command line, marks the host elevated and
 * resumes with that nonce.
 */
#include "apps/desktop/src/elevation/elevation.hpp"

#include <gtest/gtest.h>

#include "apps/desktop/src/store/elevation_request.hpp"
#include "apps/desktop/src/store/state_file_io.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/test_support/app_fixture.hpp"
#include "engine/common/process_id.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/json/strict_json.hpp"

namespace tarvex::app {
namespace {

using engine::GroupId;

constexpr std::string_view k_relaunch_prefix = "--elevated-relaunch --elevation-nonce=";
const std::string k_program = "C:\\Program Files\\Tarvex\\tarvex.exe";

std::string pid() { return std::to_string(current_process_id()); }

// Raises only a to f, the letters a hexadecimal nonce can hold; digits stay as they are.
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Joins a launcher that answers as told with a recorder for exit codes, so that elevate can run to
// its end without a prompt and without ending the test process.
class Elevation : public testing::AppFixture {
 protected:
  Elevation() {
    // Requests are stamped by the real clock.
    now_ = unix_now();
    launcher_.set_program(k_program);
  }

  // The elevated copy starts after the request is stamped, maybe in the
  // next second of the real clock: its clock reads from then on.
  Status run_elevate(const std::vector<std::string>& requested) {
    // Recording the code instead of exiting lets a test tell the outcomes apart: {0} after a
    // successful start, an empty list when the application was left running.
    Status answer = elevate(context_, launcher_, [this](int code) { exit_codes_.push_back(code); }, requested);
    now_ = unix_now();
    return answer;
  }

  // A missing log reads as empty text; a test that must tell the two apart asks
  // exists("elevate.log") itself.
  std::string log() const { return exists("elevate.log") ? contents("elevate.log") : std::string(); }

  // The nonce the relaunch carried on its command line.
  std::string relaunch_nonce() const {
    const std::vector<SimElevationLauncher::Call> calls = launcher_.calls();
    // Empty unless exactly one call was recorded with the expected prefix. Calls add up over a
    // test, so this serves tests that relaunch once.
    if (calls.size() != 1 || !calls[0].parameters.starts_with(k_relaunch_prefix)) return "";
    return calls[0].parameters.substr(k_relaunch_prefix.size());
  }

  // Writes the file directly instead of through save_elevation_request, so that a test can choose
  // the stamp, the nonce and the user freely.
  void put_request(std::int64_t at, std::string_view nonce, const std::string& user,
                   const std::vector<std::string>& groups) const {
    json::Json request = json::Json::object();
    request["at"] = at;
    request["nonce"] = nonce;
    request["user"] = user;
    request["groups"] = groups;
    put("elevation.json", json::write_compact(request));
  }

  SimElevationLauncher launcher_;
  std::vector<int> exit_codes_;
};

TEST_F(Elevation, ADeclinedPromptAnswersTheCodeRemovesTheRequestAndLogsTheRoad) {
  set_elevated(false);
  launcher_.set_answer(5);
  const Status answer = run_elevate({"power"});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "ShellExecuteW(runas) failed with code 5");
  EXPECT_FALSE(exists("elevation.json"));
  EXPECT_TRUE(exit_codes_.empty());

  const std::string nonce = relaunch_nonce();
  // Asserted before the search at the end of the test: an empty nonce would be found at position 0
  // of any log.
  ASSERT_EQ(nonce.size(), 32u);
  EXPECT_EQ(launcher_.calls()[0].program, std::filesystem::path(k_program));
  EXPECT_EQ(log(), "elevate: requested=[\"power\"] elevated=false pid=" + pid() + "\n" +
                       "relaunch: exe=" + k_program + "\n" + "relaunch: ShellExecuteW returned 5\n");
  // The nonce travelled in the launcher's parameters, yet no log line may contain it.
  EXPECT_EQ(log().find(nonce), std::string::npos);
}

TEST_F(Elevation, OnlyAnAnswerAbove32CountsAsStarted) {
  set_elevated(false);
  // 32 and 33 sit on either side of the limit; 0 and 2 are failures well below it.
  const struct {
    std::int64_t returned;
    bool started;
  } rows[] = {{0, false}, {2, false}, {32, false}, {33, true}, {42, true}};
  for (const auto& row : rows) {
    // The recorder is shared by the rows, so the code left by a started row must not count for the
    // next one.
    exit_codes_.clear();
    launcher_.set_answer(row.returned);
    const Status answer = run_elevate({});
    EXPECT_EQ(answer.ok(), row.started) << row.returned;
    // The file has to outlive a successful start, because the elevated copy has yet to take it;
    // after a failed start it must be gone.
    EXPECT_EQ(exists("elevation.json"), row.started) << row.returned;
    EXPECT_EQ(exit_codes_, row.started ? std::vector<int>{0} : std::vector<int>{}) << row.returned;
    if (!row.started) {
      EXPECT_EQ(answer.error(), "ShellExecuteW(runas) failed with code " + std::to_string(row.returned));
    }
  }
}

TEST_F(Elevation, AnElevatedProcessLogsOnceAndAnswersAlreadyElevated) {
  set_elevated(true);
  const Status answer = run_elevate({"power"});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "already elevated");
  EXPECT_FALSE(exists("elevation.json"));
  EXPECT_TRUE(launcher_.calls().empty());
  // The whole log is compared: the one line is written before the refusal, and no relaunch line
  // follows it.
  EXPECT_EQ(log(), "elevate: requested=[\"power\"] elevated=true pid=" + pid() + "\n");
}

// Queued behind the quit, as the main loop runs it: the quit has put the
// machine back, and no elevated copy may start to apply it again.
TEST_F(Elevation, AnElevateQueuedBehindTheQuitStartsNothing) {
  set_elevated(false);
  engine::close_quit_gate();
  const Status answer = run_elevate({"power"});
  // Reopened before the assertions, since a failing ASSERT leaves the test at once and the gate
  // would stay closed for later tests.
  engine::reopen_quit_gate();
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "the program is quitting");
  EXPECT_FALSE(exists("elevation.json"));
  EXPECT_TRUE(launcher_.calls().empty());
  EXPECT_TRUE(exit_codes_.empty());
}

TEST_F(Elevation, TheRequestKeepsKnownGroupsOnceAndThePageTextStaysOnOneLine) {
  set_elevated(false);
  // A repeat, an unknown name and a name with a line feed in it: of the four texts, only "power"
  // is a known group, and it is saved once.
  ASSERT_TRUE(run_elevate({"power", "no_such_group", "power", "gpu\nstart: forged"}).ok());
  const std::string file = contents("elevation.json");
  EXPECT_NE(file.find(R"("groups":["power"])"), std::string::npos) << file;
  // The nonce in the file must equal the one on the command line, or the elevated copy could not
  // claim the request.
  EXPECT_NE(file.find("\"nonce\":\"" + relaunch_nonce() + "\""), std::string::npos) << file;
  // Only the first log line is compared. It shows the request as it came in, unknown names
  // included, with the line feed turned into a blank.
  EXPECT_EQ(log().substr(0, log().find('\n')),
            R"(elevate: requested=["power", "no_such_group", "power", "gpu start: forged"] elevated=false pid=)" + pid());
}

TEST_F(Elevation, RelaunchFailuresAnswerTheirTextAndRemoveTheRequest) {
  set_elevated(false);
  // The exception is raised on the worker thread, so this also shows that it is caught there and
  // reaches the caller as an error.
  launcher_.set_throws(true);
  Status answer = run_elevate({"power"});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "the re-launch thread panicked");
  EXPECT_FALSE(exists("elevation.json"));

  launcher_.set_throws(false);
  // Fails before a thread is started, but after the request was saved, so the removal is still
  // needed.
  launcher_.set_program_error("The specified module could not be found. (os error 126)");
  answer = run_elevate({"power"});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "current exe: The specified module could not be found. (os error 126)");
  EXPECT_FALSE(exists("elevation.json"));
  EXPECT_TRUE(exit_codes_.empty());
}

// An earlier request that reads, but nothing can be put in its place.
TEST_F(Elevation, ARequestThatCannotBeWrittenStartsNothing) {
  set_elevated(false);
  put("elevation.json", "{}");
  // Held until the test ends, and so throughout the save inside run_elevate.
  const tarvex::testing::HeldFile held(file("elevation.json"), tarvex::testing::HeldFile::Against::moves);
  const Status answer = run_elevate({"power"});
  ASSERT_FALSE(answer.ok());
  // Only the start of the system's error text is looked for, so the test does not depend on a
  // particular code.
  EXPECT_NE(answer.error().find("(os error "), std::string::npos) << answer.error();
  EXPECT_TRUE(launcher_.calls().empty());
}

TEST_F(Elevation, TheElevatedCopySwitchesTheRequestedGroupsOn) {
  set_elevated(false);
  ASSERT_TRUE(run_elevate({"game_mode", "timer"}).ok());
  const std::string nonce = relaunch_nonce();

  // From here on the same process plays the elevated copy.
  set_elevated(true);
  // The upper-case nonce still matches the stored one, because handoff_nonce lower-cases the
  // digits.
  resume_elevation_handoff(context_, {"tarvex.exe", "--elevated-relaunch", "--elevation-nonce=" + upper(nonce)});
  const GroupPrefs prefs = load_group_prefs();
  EXPECT_TRUE(prefs[GroupId::game_mode]);
  EXPECT_TRUE(prefs[GroupId::timer]);
  EXPECT_FALSE(prefs[GroupId::power]);
  EXPECT_FALSE(exists("elevation.json"));
  EXPECT_NE(log().find("start: elevated=true pid=" + pid() + " request=[\"game_mode\", \"timer\"]\n"),
            std::string::npos)
      << log();

  // The same nonce a second time finds nothing.
  put("prefs.json", "");
  // Taken after the first switch, so equality below means that the second attempt changed nothing
  // on the machine.
  const engine::MachineState before = host_.state();
  resume_elevation_handoff(context_, {"tarvex.exe", "--elevation-nonce=" + nonce});
  EXPECT_EQ(load_group_prefs(), GroupPrefs{});
  EXPECT_EQ(host_.state(), before);
  // The log already holds the lines of the first attempt, so only its end is compared.
  EXPECT_TRUE(log().ends_with("start: elevated=true pid=" + pid() + " request rejected\n")) << log();
}

TEST_F(Elevation, AnEmptyRequestIsAcceptedAndSwitchesNothing) {
  set_elevated(false);
  ASSERT_TRUE(run_elevate({}).ok());
  set_elevated(true);
  const engine::MachineState before = host_.state();
  resume_elevation_handoff(context_, {"tarvex.exe", "--elevation-nonce=" + relaunch_nonce()});
  EXPECT_EQ(host_.state(), before);
  // The resume step returns before saving when no group is left to switch, so the file is not even
  // created.
  EXPECT_FALSE(exists("prefs.json"));
  EXPECT_TRUE(log().ends_with("start: elevated=true pid=" + pid() + " request=[]\n")) << log();
}

TEST_F(Elevation, AStaleForeignOrMissingRequestSwitchesNothing) {
  const std::string nonce = "0123456789abcdef0123456789abcdef";
  // Differs from the other nonce in its last digit alone, so a match on a prefix would not pass
  // the row that uses it.
  const std::string other = "0123456789abcdef0123456789abcdee";
  const std::string user = current_user_name();
  struct Row {
    const char* what;
    std::int64_t age;
    std::string stored_nonce;
    std::string stored_user;
    bool file;
    bool accepted;
  };
  // Each rejected row departs from the fresh one in a single point. The ages mark both ends of the
  // accepted range: 0 and 120 pass, -1 and 121 do not.
  const Row rows[] = {
      {"fresh", 0, nonce, user, true, true},
      {"120 seconds old", 120, nonce, user, true, true},
      {"121 seconds old", 121, nonce, user, true, false},
      {"a second in the future", -1, nonce, user, true, false},
      {"another nonce", 0, other, user, true, false},
      {"an empty nonce", 0, "", user, true, false},
      {"another user", 0, nonce, "otherdomain\\mallory", true, false},
      {"no request", 0, nonce, user, false, false},
  };
  set_elevated(true);
  for (const Row& row : rows) {
    // Preferences and log are reset for each row, so that an accepted row does not colour the
    // next. Removing a log that does not exist yet is no error.
    put("prefs.json", "");
    std::filesystem::remove(file("elevate.log"));
    // The stamp is counted back from the test's clock: age 121 lies 121 seconds in the past, age
    // -1 one second ahead of it.
    if (row.file) put_request(now_ - row.age, row.stored_nonce, row.stored_user, {"game_mode"});
    resume_elevation_handoff(context_, {"tarvex.exe", "--elevation-nonce=" + nonce});
    EXPECT_EQ(load_group_prefs()[GroupId::game_mode], row.accepted) << row.what;
    // Gone in rejected rows as well: one attempt uses the request up, whatever its result.
    EXPECT_FALSE(exists("elevation.json")) << row.what;
    const std::string expected = row.accepted ? "request=[\"game_mode\"]\n" : "request rejected\n";
    EXPECT_EQ(log(), "start: elevated=true pid=" + pid() + " " + expected) << row.what;
  }
}

TEST_F(Elevation, AnElevatedStartWithoutANonceDropsThePendingRequest) {
  set_elevated(true);
  put_request(now_, "0123456789abcdef0123456789abcdef", current_user_name(), {"game_mode"});
  // "0123" has 4 digits instead of 32, so the argument is passed over and the start counts as one
  // without a nonce.
  resume_elevation_handoff(context_, {"tarvex.exe", "--minimized", "--elevation-nonce=0123"});
  EXPECT_FALSE(exists("elevation.json"));
  EXPECT_FALSE(load_group_prefs()[GroupId::game_mode]);
  EXPECT_EQ(log(), "start: elevated=true pid=" + pid() + " no nonce\n");
}

// A request another program holds stays until it goes stale, and the log
// says which file it is.
TEST_F(Elevation, AnElevatedStartWithoutANonceThatCannotDropTheRequestLogsWhy) {
  set_elevated(true);
  put_request(now_, "0123456789abcdef0123456789abcdef", current_user_name(), {"game_mode"});
  const std::string request = contents("elevation.json");
  {
    // The hold ends with the inner block, before the file is read back.
    const tarvex::testing::HeldFile held(file("elevation.json"), tarvex::testing::HeldFile::Against::saves);
    resume_elevation_handoff(context_, {"tarvex.exe"});
  }
  EXPECT_EQ(contents("elevation.json"), request);
  EXPECT_FALSE(load_group_prefs()[GroupId::game_mode]);
  // The failed removal is logged first and the start line follows it, so the log's beginning and
  // end are checked separately.
  EXPECT_TRUE(log().starts_with("elevation: elevation.json could not be removed: ")) << log();
  EXPECT_TRUE(log().ends_with("\nstart: elevated=true pid=" + pid() + " no nonce\n")) << log();
}

TEST_F(Elevation, ANonElevatedStartLeavesTheRequestAndTheLogAlone) {
  set_elevated(false);
  put_request(now_, "0123456789abcdef0123456789abcdef", current_user_name(), {"game_mode"});
  // Nonce, user and age would all be accepted; the process not being elevated is the one thing
  // that stops the hand-off.
  resume_elevation_handoff(context_, {"tarvex.exe", "--elevation-nonce=0123456789abcdef0123456789abcdef"});
  EXPECT_TRUE(exists("elevation.json"));
  EXPECT_FALSE(exists("elevate.log"));
  EXPECT_FALSE(load_group_prefs()[GroupId::game_mode]);
}

TEST(ElevationNonceArg, FindsTheFirstHandOffArgument) {
  const std::string digits = "0123456789abcdef0123456789ABCDEF";
  const std::string lower = "0123456789abcdef0123456789abcdef";
  struct Row {
    std::vector<std::string> args;
    std::optional<std::string> nonce;
  };
  // The one-short, one-long and "g" rows each miss by a single character. The row with D9 A1 swaps
  // two digits for one two-byte character: the argument keeps its 50 bytes and fails at the digit
  // check. In the row with three hand-off arguments the malformed one is skipped and the first
  // valid one wins over the later one.
  const Row rows[] = {
      {{"tarvex.exe", "--elevation-nonce=" + lower}, lower},
      {{"tarvex.exe", "--elevation-nonce=" + digits}, lower},
      {{"--elevation-nonce=" + lower}, lower},  // the program path counts too
      {{"tarvex.exe", "--elevation-nonce=" + lower.substr(1)}, std::nullopt},
      {{"tarvex.exe", "--elevation-nonce=" + lower + "0"}, std::nullopt},
      {{"tarvex.exe", "--elevation-nonce=" + lower.substr(1) + "g"}, std::nullopt},
      {{"tarvex.exe", "--elevation-nonce " + lower}, std::nullopt},
      {{"tarvex.exe", "--elevation-nonce=" + lower.substr(2) + "\xD9\xA1"}, std::nullopt},
      {{"tarvex.exe", "--elevation-nonce=x", "--elevation-nonce=" + digits, "--elevation-nonce=" + std::string(32, 'f')},
       lower},
      {{"tarvex.exe", "--minimized"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Row& row : rows) {
    // The second argument names the row in a failure; rows with fewer than two have none to show.
    EXPECT_EQ(elevation_nonce_arg(row.args), row.nonce) << (row.args.size() > 1 ? row.args[1] : "");
  }
}

TEST_F(Elevation, BootNoteLogsTheFirst200CharactersOnOneLine) {
  std::string persian;
  // A two-byte letter: 200 of them are 400 bytes, so a cut by bytes would keep only 100.
  for (int i = 0; i < 300; ++i) persian += "\xD8\xAA";
  boot_note(std::string(300, 'x'));
  boot_note(persian);
  // CR and LF become one blank each, so what looks like a start line stays inside the "web: "
  // line.
  boot_note("boot\r\nstart: elevated=true pid=1 request=[\"power\"]");
  boot_note("");
  std::string expected_persian;
  for (int i = 0; i < 200; ++i) expected_persian += "\xD8\xAA";
  EXPECT_EQ(log(), "web: " + std::string(200, 'x') + "\n" + "web: " + expected_persian + "\n" +
                       "web: boot  start: elevated=true pid=1 request=[\"power\"]\n" + "web: \n");
}

}  // namespace
}  // namespace tarvex::app
