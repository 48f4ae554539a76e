/*
 * Runs the name checks on tables of examples and the tuning on a simulated desktop. The typical
 * test adds processes, tunes them through one rule, and looks at the outcome, the process and the
 * kept list. Where a restore follows, several tests compare the whole machine state with a copy
 * taken earlier, which also catches changes to anything else. Failures are switched on by the name
 * of a host call and switched off again when a later step needs that call.
 */
#include "engine/games/process_tuning.hpp"

#include <gtest/gtest.h>

#include "engine/common/quit_gate.hpp"
#include "engine/sim/sim_host.hpp"

namespace tarvex::engine {
namespace {

constexpr const char* k_game_image = "C:\\Games\\Racer\\game.exe";

// The id is added to the creation time, so process 512 is created at 1512 by default. A test that
// reuses an id passes another base to make a different process.
SimProcess game_process(std::uint32_t pid, std::string image = k_game_image, std::uint64_t created = 1000) {
  SimProcess p;
  p.pid = pid;
  // The name does not follow the image; tests for other programs set it themselves.
  p.exe = "game.exe";
  p.user = true;
  p.image = std::move(image);
  p.created = created + pid;
  return p;
}

ProcessRule priority_rule(PriorityClass priority, std::string exe = "game.exe") {
  return ProcessRule{std::move(exe), priority, std::nullopt};
}

// These helpers build expected outcomes for a rule whose trimmed name is exactly "game.exe".
ProcessOutcome tuned(std::uint32_t pid) { return ProcessOutcome{"game.exe", OutcomeKind::Tuned, pid, std::nullopt}; }
ProcessOutcome waiting() { return ProcessOutcome{"game.exe", OutcomeKind::Waiting, std::nullopt, std::nullopt}; }
ProcessOutcome failed(std::string message) {
  return ProcessOutcome{"game.exe", OutcomeKind::Failed, std::nullopt, std::move(message)};
}

TEST(ProcessTuningNames, BareExecutableNames) {
  // 256 letters and the four of ".exe" make the longest valid name; one more letter in front gives
  // 261 and fails.
  const std::string name_260 = std::string(256, 'a') + ".exe";
  const struct {
    std::string name;
    bool valid;
  } rows[] = {
      {"game.exe", true},     {"GAME.EXE", true},        {".exe", true},        {name_260, true},
      {"game.exe.bak", false}, {"game", false},          {"x:game.exe", false}, {"dir\\game.exe", false},
      {"dir/game.exe", false}, {"a..b.exe", false},      {"", false},           {"a" + name_260, false},
      {"exe", false},         {" game.exe", true},  // white space is the rule's to trim, not the name's
  };
  for (const auto& row : rows) EXPECT_EQ(is_valid_exe_name(row.name), row.valid) << row.name;
}

TEST(ProcessTuningNames, QuotedTextShowsWhatIsThere) {
  // The row with a zero character passes its length, 9, because the string would otherwise end at
  // that zero. The last row shows that a byte which is not UTF-8 comes out as the replacement
  // character.
  const struct {
    std::string text;
    std::string quoted;
  } rows[] = {
      {"game.exe", "\"game.exe\""},
      {"dir\\game.exe", "\"dir\\\\game.exe\""},
      {"say \"hi\".exe", "\"say \\\"hi\\\".exe\""},
      {std::string("a\tb\rc\nd\0e", 9), "\"a\\tb\\rc\\nd\\0e\""},
      {"del\x7f", "\"del\\u{7f}\""},
      {"\x1b[31m", "\"\\u{1b}[31m\""},
      {"exe.\u202egnp", "\"exe.\\u{202e}gnp\""},
      {"بازی.exe", "\"بازی.exe\""},
      {"\xff", "\"\uFFFD\""},
  };
  for (const auto& row : rows) EXPECT_EQ(quoted_text(row.text), row.quoted) << row.quoted;
}

TEST(ProcessTuningNames, PathInFolder) {
  // The rows cover letter case, forward slashes, a closing separator, folders that merely share
  // the prefix, the folder itself, another drive and an empty folder.
  const struct {
    const char* path;
    const char* folder;
    bool inside;
  } rows[] = {
      {"C:\\Windows\\System32\\game.exe", "C:\\Windows", true},
      {"c:\\WINDOWS\\game.exe", "C:\\Windows\\", true},
      {"C:/Windows/SysWOW64/game.exe", "C:\\Windows", true},
      {"C:\\Windows.old\\game.exe", "C:\\Windows", false},
      {"C:\\WindowsApps\\game.exe", "C:\\Windows", false},
      {"C:\\Games\\Windows\\game.exe", "C:\\Windows", false},
      {"C:\\Windows", "C:\\Windows", false},
      {"D:\\Windows\\game.exe", "C:\\Windows", false},
      {"C:\\game.exe", "", false},
  };
  for (const auto& row : rows) EXPECT_EQ(path_in_folder(row.path, row.folder), row.inside) << row.path;
}

class ProcessTuning : public ::testing::Test {
 protected:
  SimHost host = SimHost::desktop();
  // Each test has its own list, so no entry reaches another test through the program's shared one.
  TunedProcesses kept;

  std::vector<ProcessOutcome> tune(const ProcessRule& rule) { return tune_processes(host, kept, {rule}); }
  PriorityClass priority_of(std::uint32_t pid) { return host.process(pid)->priority; }
};

TEST_F(ProcessTuning, OnlyTheSmallestPidOfTheGameIsTuned) {
  host.add_process(game_process(7040));
  // Added after 7040, so the choice cannot rest on which process was added first.
  host.add_process(game_process(512));
  const MachineState before = host.state();

  EXPECT_EQ(tune(priority_rule(PriorityClass::High)), std::vector{tuned(512)});
  EXPECT_EQ(priority_of(512), PriorityClass::High);
  EXPECT_EQ(priority_of(7040), PriorityClass::Normal);
  ASSERT_EQ(kept.originals.size(), 1u);
  // The affinity is kept although the rule only set a priority. The last value is the creation
  // time, 1000 + 512.
  EXPECT_EQ(kept.originals[0], (ProcessOriginal{512, "game.exe", 0xFFFFu, PriorityClass::Normal, 1512}));

  EXPECT_EQ(restore_originals(host, kept), 1u);
  EXPECT_TRUE(kept.originals.empty());
  // Equal states show that process 7040 and the rest of the machine were not touched either.
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

TEST_F(ProcessTuning, NothingIsTunedOnceTheQuitGateClosesOrTheRulesNoLongerStandButRestoresRun) {
  host.add_process(game_process(512));
  // A second program without a kept entry is needed: a rule for game.exe would be answered from
  // its entry and would change nothing even with the gate open.
  SimProcess other_game = game_process(900, "C:\\Games\\Other\\other.exe");
  other_game.exe = "other.exe";
  host.add_process(other_game);
  const MachineState before = host.state();
  ASSERT_EQ(tune(priority_rule(PriorityClass::High)), std::vector{tuned(512)});

  const ProcessRule other{"other.exe", PriorityClass::High, std::nullopt};
  // The answer is an empty list, not a Waiting outcome.
  EXPECT_TRUE(tune_processes(host, kept, {other}, [] { return false; }).empty());
  close_quit_gate();
  EXPECT_TRUE(tune_processes(host, kept, {other}).empty());
  EXPECT_EQ(priority_of(900), PriorityClass::Normal);
  // The gate is still closed here, and the restore works all the same.
  EXPECT_EQ(restore_originals(host, kept), 1u);
  // The gate lies outside the fixture, so it must be opened again for the tests that follow.
  reopen_quit_gate();
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

TEST_F(ProcessTuning, HighNeedsElevationAboveNormalDoesNot) {
  host.set_elevated(false);
  host.add_process(game_process(512));
  // Refused before any process is looked up: the answer is the same without one.
  host.set_failing("process_ids", true);
  EXPECT_EQ(tune(priority_rule(PriorityClass::High)),
            std::vector{failed("raising game.exe to High priority needs administrator rights")});
  EXPECT_EQ(tune(priority_rule(PriorityClass::Realtime)),
            std::vector{failed("raising game.exe to Realtime priority needs administrator rights")});
  // From here on the lookup has to work, because this priority passes the rights check and goes on
  // to find the process.
  host.set_failing("process_ids", false);

  EXPECT_EQ(tune(priority_rule(PriorityClass::AboveNormal)), std::vector{tuned(512)});
  EXPECT_EQ(priority_of(512), PriorityClass::AboveNormal);
}

TEST_F(ProcessTuning, WaitsForTheGameThenTunesItOnce) {
  // The outcome carries the trimmed name, so it equals the plain Waiting one.
  EXPECT_EQ(tune(priority_rule(PriorityClass::High, "  game.exe\t")), std::vector{waiting()});
  EXPECT_TRUE(kept.originals.empty());

  host.add_process(game_process(512));
  EXPECT_EQ(tune(priority_rule(PriorityClass::High)), std::vector{tuned(512)});
  // The user lowers it again: a later pass leaves the process alone.
  ASSERT_TRUE(host.set_process_priority(512, PriorityClass::BelowNormal));
  // The kept entry says "game.exe" and matches without regard to case, while the outcome repeats
  // the spelling of the rule.
  EXPECT_EQ(tune(priority_rule(PriorityClass::High, "GAME.EXE")),
            std::vector{(ProcessOutcome{"GAME.EXE", OutcomeKind::Tuned, 512u, std::nullopt})});
  EXPECT_EQ(priority_of(512), PriorityClass::BelowNormal);
  EXPECT_EQ(kept.originals.size(), 1u);
}

TEST_F(ProcessTuning, AGameStartedAnewIsTunedAfresh) {
  host.add_process(game_process(512));
  EXPECT_EQ(tune(priority_rule(PriorityClass::High)), std::vector{tuned(512)});
  // The next pass finds this process gone and drops its entry. If the entry stayed, the rule would
  // be answered with 512 and process 9000 would never be tuned.
  host.remove_process(512);
  host.add_process(game_process(9000));
  EXPECT_EQ(tune(priority_rule(PriorityClass::High)), std::vector{tuned(9000)});
  EXPECT_EQ(priority_of(9000), PriorityClass::High);
  ASSERT_EQ(kept.originals.size(), 1u);
  EXPECT_EQ(kept.originals[0].pid, 9000u);
}

TEST_F(ProcessTuning, RuleErrorsAndRefusals) {
  host.add_process(game_process(512));
  SimProcess locked = game_process(600, "C:\\Games\\Locked\\locked.exe");
  locked.exe = "locked.exe";
  // The identity of this process can still be read, so it is chosen; the failure comes only when
  // its current values are read, which is why the messages name pid 600.
  locked.is_protected = true;
  host.add_process(locked);

  const std::string dash = " \u2014 access denied";
  EXPECT_EQ(tune(ProcessRule{"dir\\game.exe", PriorityClass::High, std::nullopt}),
            std::vector{(ProcessOutcome{"dir\\game.exe", OutcomeKind::Failed, std::nullopt,
                                        "\"dir\\\\game.exe\" is not a bare executable name"})});
  // A mask of 0 is a value that was given, unlike an absent one, so the rule is refused instead of
  // passed over.
  EXPECT_EQ(tune(ProcessRule{"game.exe", std::nullopt, 0}),
            std::vector{failed("an affinity mask cannot be empty")});
  EXPECT_EQ(tune(ProcessRule{"locked.exe", std::nullopt, 0xFF}),
            std::vector{(ProcessOutcome{"locked.exe", OutcomeKind::Failed, std::nullopt,
                                        "cannot read the current affinity of locked.exe (pid 600)" + dash})});
  EXPECT_EQ(tune(ProcessRule{"locked.exe", PriorityClass::High, std::nullopt}),
            std::vector{(ProcessOutcome{"locked.exe", OutcomeKind::Failed, std::nullopt,
                                        "cannot read the current priority of locked.exe (pid 600)" + dash})});

  // Reading still works, so the rule gets as far as the change itself. The mask 255 appears as
  // 0xff in the message.
  host.set_failing("set_process_affinity", true);
  EXPECT_EQ(tune(ProcessRule{"game.exe", std::nullopt, 255}),
            std::vector{failed("Windows refused affinity 0xff for game.exe (pid 512)")});
  host.set_failing("set_process_affinity", false);
  // Neither asked: no outcome at all.
  EXPECT_TRUE(tune(ProcessRule{"game.exe", std::nullopt, std::nullopt}).empty());
  // Not one of the failures above left an entry behind.
  EXPECT_TRUE(kept.originals.empty());
}

TEST_F(ProcessTuning, ARefusedPriorityPutsTheAffinityBack) {
  host.add_process(game_process(512));
  const MachineState before = host.state();
  // The affinity is set first and succeeds, then the priority fails. The equal state below shows
  // that the mask 0x0F was taken back.
  host.set_failing("set_process_priority", true);
  EXPECT_EQ(tune(ProcessRule{"game.exe", PriorityClass::AboveNormal, 0x0F}),
            std::vector{failed("Windows refused Above normal priority for game.exe (pid 512)")});
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
  EXPECT_TRUE(kept.originals.empty());

  host.set_failing("set_process_priority", false);
  // The failed attempt kept no entry, so the same rule is applied in full this time.
  EXPECT_EQ(tune(ProcessRule{"game.exe", PriorityClass::AboveNormal, 0x0F}), std::vector{tuned(512)});
  EXPECT_EQ(host.process(512)->affinity, 0x0Fu);
  EXPECT_EQ(restore_originals(host, kept), 1u);
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

TEST_F(ProcessTuning, AProcessOfTheGamesNameInTheWindowsFolderIsNeverTuned) {
  // The folder is in capitals to show that the comparison ignores case. With no other process of
  // that name, the rule waits.
  host.add_process(game_process(100, "C:\\WINDOWS\\System32\\game.exe"));
  const MachineState before = host.state();
  EXPECT_EQ(tune(priority_rule(PriorityClass::High)), std::vector{waiting()});
  EXPECT_EQ(host.state(), before);

  host.add_process(game_process(200));
  // 100 is the smaller id, but it is passed over for 200.
  EXPECT_EQ(tune(priority_rule(PriorityClass::High)), std::vector{tuned(200)});
  EXPECT_EQ(priority_of(100), PriorityClass::Normal);

  // A process whose image cannot be read cannot be told from a system one,
  // nor can any while the Windows folder is unknown.
  host.add_process(game_process(50, ""));
  // An empty list forces a new search. With the first list, the entry for 200 would answer before
  // process 50 was ever looked at.
  TunedProcesses fresh;
  EXPECT_EQ(tune_processes(host, fresh, {priority_rule(PriorityClass::High)}), std::vector{tuned(200)});
  host.set_failing("windows_folder", true);
  // Empty for the same reason: a kept entry would give Tuned without asking for the folder.
  TunedProcesses blind;
  EXPECT_EQ(tune_processes(host, blind, {priority_rule(PriorityClass::High)}), std::vector{waiting()});
  EXPECT_EQ(priority_of(50), PriorityClass::Normal);
}

TEST_F(ProcessTuning, AReusedPidIsLeftAlone) {
  host.add_process(game_process(512));
  EXPECT_EQ(tune(priority_rule(PriorityClass::High)), std::vector{tuned(512)});
  // The game ends and Windows gives its id to another program.
  SimProcess other = game_process(512, "C:\\Tools\\other.exe", 5000);
  // Created at 5000 + 512 = 5512, while the kept entry says 1512: the same id, but not the same
  // process.
  other.exe = "other.exe";
  other.priority = PriorityClass::BelowNormal;
  other.affinity = 0x3;
  host.add_process(other);
  const MachineState before = host.state();
  EXPECT_EQ(restore_originals(host, kept), 0u);
  // The entry is gone although nothing was restored.
  EXPECT_TRUE(kept.originals.empty());
  EXPECT_EQ(host.state(), before) << state_difference(before, host.state());
}

TEST_F(ProcessTuning, AReusedPidIsDroppedAndTheNewGameProcessTuned) {
  host.add_process(game_process(512));
  EXPECT_EQ(tune(priority_rule(PriorityClass::High)), std::vector{tuned(512)});
  // The game restarts under the same id: a new process with its own values.
  SimProcess again = game_process(512, k_game_image, 9000);
  // A value unlike the Normal of the first process, so the final check can tell whose original was
  // put back.
  again.priority = PriorityClass::BelowNormal;
  host.add_process(again);
  // The creation time 9512 differs from the kept 1512, so the old entry is dropped and the new
  // process is read and tuned.
  EXPECT_EQ(tune(priority_rule(PriorityClass::High)), std::vector{tuned(512)});
  EXPECT_EQ(priority_of(512), PriorityClass::High);
  EXPECT_EQ(restore_originals(host, kept), 1u);
  EXPECT_EQ(priority_of(512), PriorityClass::BelowNormal);
}

TEST_F(ProcessTuning, AnEntryWhoseProcessCannotBeToldApartIsKept) {
  host.add_process(game_process(512));
  EXPECT_EQ(tune(priority_rule(PriorityClass::High)), std::vector{tuned(512)});
  // The process is alive but its identity cannot be read, so the check answers neither yes nor no.
  host.set_failing("process_identity", true);
  // Not dropped, so its tuned values are never read as the originals.
  EXPECT_EQ(tune(priority_rule(PriorityClass::High)), std::vector{tuned(512)});
  EXPECT_EQ(kept.originals.size(), 1u);
  // Nor restored: the id alone does not prove it is the same process.
  EXPECT_EQ(restore_originals(host, kept), 0u);
  host.set_failing("process_identity", false);
  // Still the tuned value: the restore emptied the list without writing to the process.
  EXPECT_EQ(priority_of(512), PriorityClass::High);
}

TEST_F(ProcessTuning, RestoreSkipsEndedProcessesAndCountsTheRest) {
  host.add_process(game_process(512));
  SimProcess helper = game_process(700, "C:\\Games\\Racer\\helper.exe");
  helper.exe = "helper.exe";
  host.add_process(helper);
  const std::vector<ProcessOutcome> outcomes = tune_processes(
      host, kept, {priority_rule(PriorityClass::High), ProcessRule{"helper.exe", PriorityClass::AboveNormal, 0x1}});
  // Outcomes follow the order of the rules, so the helper comes second.
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[1], (ProcessOutcome{"helper.exe", OutcomeKind::Tuned, 700u, std::nullopt}));
  host.remove_process(512);
  EXPECT_EQ(restore_originals(host, kept), 1u);
  // The helper's rule changed affinity and priority, so both must be back to what they were.
  EXPECT_EQ(host.process(700)->affinity, 0xFFFFu);
  EXPECT_EQ(host.process(700)->priority, PriorityClass::Normal);
  // The first restore emptied the list, so a second finds nothing to do.
  EXPECT_EQ(restore_originals(host, kept), 0u);
}

TEST_F(ProcessTuning, RunningGameExe) {
  host.add_process(game_process(512));
  // The first name is not running and the second is no bare name. "GAME.exe" matches game.exe and
  // is returned as the caller wrote it, ahead of steam.exe, which also runs.
  EXPECT_EQ(running_game_exe(host, {"missing.exe", "dir\\game.exe", "GAME.exe", "steam.exe"}), "GAME.exe");
  // The leading space is not trimmed, so the first candidate matches nothing and the next one is
  // taken.
  EXPECT_EQ(running_game_exe(host, {" game.exe", "steam.exe"}), "steam.exe");
  EXPECT_EQ(running_game_exe(host, {"missing.exe"}), std::nullopt);
  // When the process names cannot be read, the answer is the same as for a game that is not
  // running.
  host.set_failing("running_process_names", true);
  EXPECT_EQ(running_game_exe(host, {"game.exe"}), std::nullopt);
}

}  // namespace
}  // namespace tarvex::engine
