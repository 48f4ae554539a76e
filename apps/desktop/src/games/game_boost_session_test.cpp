/*
 * Checks the boost on a simulated machine, from the small helpers that derive its parts, through
 * the process rule alone, up to complete starts and ends with preset, network profile, adapter and
 * service pause. The rule, its outcomes and the revert count outlive a single test, so both
 * fixtures clear them before and after each one. The full-boost tests follow one path: start,
 * disturb something (a second game, a reconciliation, a user's switch, an unreadable file, a
 * closed quit gate), then end. Several copy the machine state before the start and compare it
 * after the end, so a step that forgets to restore something shows up without a check of its own.
 */
#include "apps/desktop/src/games/game_boost_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "apps/desktop/src/commands/group_switching.hpp"
#include "apps/desktop/src/commands/tuning_commands.hpp"
#include "apps/desktop/src/test_support/app_fixture.hpp"
#include "apps/desktop/src/test_support/boost_start.hpp"
#include "engine/cleaner/service_pause.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/games/user_games.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::app::games {
namespace {

using engine::Hive;
using engine::MachineState;
using engine::OutcomeKind;
using engine::PriorityClass;
using engine::ProcessOutcome;

// The match is exact: "MOBA" in capitals and "moba " with a trailing blank both fall to
// "balanced", as do an empty text and no genre.
TEST(GameBoostParts, NetworkProfileForGenre) {
  const struct {
    std::optional<std::string_view> genre;
    std::string_view word;
  } rows[] = {
      {"competitive_fps", "aggressive"}, {"battle_royale", "aggressive"}, {"moba", "aggressive"},
      {"racing", "balanced"},            {"MOBA", "balanced"},            {"moba ", "balanced"},
      {"", "balanced"},                  {std::nullopt, "balanced"},
  };
  for (const auto& row : rows) EXPECT_EQ(network_profile_for_genre(row.genre), row.word) << row.genre.value_or("none");
}

// Trailing and doubled separators of either kind are skipped before the last piece is taken.
// "C:game.exe" has no separator, so its last piece still holds the colon and is refused.
TEST(GameBoostParts, ExeNameFromPath) {
  // 257 letters and ".exe" make 261 bytes, one over the limit. Dropping the first letter gives
  // exactly 260, which must still be accepted.
  const std::string long_name = std::string(257, 'a') + ".exe";
  const struct {
    std::string path;
    std::optional<std::string> name;
  } rows[] = {
      {"C:\\Games\\Apex\\r5apex.exe", "r5apex.exe"},
      {"D:/Games/Game.EXE/", "Game.EXE"},
      {"C:\\Games\\Mixed/Sub\\\\game.exe\\\\", "game.exe"},
      {"game.exe", "game.exe"},
      {"C:game.exe", std::nullopt},
      {"C:\\Games\\readme.txt", std::nullopt},
      {"C:\\Games\\..", std::nullopt},
      {"C:\\Games\\.", std::nullopt},
      {"\\\\//", std::nullopt},
      {"", std::nullopt},
      {"C:\\" + long_name.substr(1), long_name.substr(1)},
      {"C:\\" + long_name, std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(exe_name_from_path(row.path), row.name) << row.path;
}

TEST(GameBoostParts, KnownGroupNamesAndFirstTunableAdapter) {
  // Six texts give four ids: "Power" differs in case and "nope" is no group, so both are dropped
  // without an error, while the second "power" stays at its place.
  EXPECT_EQ(known_group_names({"power", "Power", "nope", "timer", "power", "adapter"}),
            (std::vector<engine::GroupId>{engine::GroupId::power, engine::GroupId::timer, engine::GroupId::power,
                                          engine::GroupId::adapter}));
  // The adapter without keywords stands first and two tunable ones follow, so the expected result
  // shows both that the untunable one is skipped and that the list's order decides between the
  // others.
  const engine::NetworkAdapter wifi{"0001", "Wi-Fi", {}, engine::k_no_tunable_keywords, false};
  const engine::NetworkAdapter lan{"0007", "LAN", {"*RSS"}, std::nullopt, true};
  const engine::NetworkAdapter second{"0009", "LAN 2", {"*EEE"}, std::nullopt, true};
  EXPECT_EQ(first_tunable_adapter({wifi, lan, second}), lan);
  EXPECT_EQ(first_tunable_adapter({wifi}), std::nullopt);
  EXPECT_EQ(first_tunable_adapter({}), std::nullopt);
}

// Works on the rule and the process tuning alone. No preset is activated and no game library is
// read, so the rule's game id needs no stored game behind it.
class GameRuleSession : public ::testing::Test {
 protected:
  // The tuning is ended twice on purpose. If an earlier test left a rule, the first end would
  // store a revert count; the second finds no rule and clears that count, so a test can expect
  // none at its start.
  void SetUp() override {
    engine::SimProcess game;
    game.pid = 4100;
    game.exe = "game.exe";
    game.user = true;
    game.image = "C:\\Games\\game.exe";
    game.created = 7;
    host.add_process(game);
    (void)end_game_tuning(host);
    (void)end_game_tuning(host);
  }
  // Must run while this test's host still exists: the rule outlives the fixture and would
  // otherwise be applied to the next test's machine.
  void TearDown() override { (void)end_game_tuning(host); }

  // The rule spells the file "Game.exe" while the process is "game.exe", so each tuning that
  // succeeds here also shows that letter case is ignored.
  static GameBoostRule rule(PriorityClass priority = PriorityClass::High) {
    return GameBoostRule{"local:racer", "Game.exe", std::nullopt, "balanced", priority};
  }

  engine::SimHost host = engine::SimHost::desktop();
};

TEST_F(GameRuleSession, TuningKeepsTheOutcomesAndEndingCountsTheRevert) {
  EXPECT_TRUE(tune_game_processes(host).empty()) << "no rule, nothing to apply";
  EXPECT_EQ(last_game_revert_copy(), std::nullopt);

  set_active_game_rule(rule());
  EXPECT_EQ(active_game_rule_copy(), rule());
  // The outcome carries the rule's spelling of the name, not the process's, together with the pid
  // that was tuned.
  const std::vector<ProcessOutcome> tuned{{"Game.exe", OutcomeKind::Tuned, 4100u, std::nullopt}};
  EXPECT_EQ(tune_game_processes(host), tuned);
  EXPECT_EQ(game_process_results_copy(), tuned);
  EXPECT_EQ(host.process(4100)->priority, PriorityClass::High);

  // The same number is answered to the caller and kept for the later reading: one process was
  // raised to High and got Normal back.
  EXPECT_EQ(end_game_tuning(host), 1u);
  EXPECT_EQ(host.process(4100)->priority, PriorityClass::Normal);
  EXPECT_EQ(active_game_rule_copy(), std::nullopt);
  EXPECT_TRUE(game_process_results_copy().empty());
  EXPECT_EQ(last_game_revert_copy(), 1u);

  // A second end finds no rule: the count is gone.
  EXPECT_EQ(end_game_tuning(host), 0u);
  EXPECT_EQ(last_game_revert_copy(), std::nullopt);
}

// The new rule alone must drop what the last boost left. No tuning pass runs between setting it
// and the two checks, so neither value can have been cleared by a pass.
TEST_F(GameRuleSession, ANewRuleClearsTheOutcomesAndTheRevertCount) {
  set_active_game_rule(rule());
  (void)tune_game_processes(host);
  (void)end_game_tuning(host);
  ASSERT_EQ(last_game_revert_copy(), 1u);
  set_active_game_rule(rule(PriorityClass::AboveNormal));
  EXPECT_EQ(last_game_revert_copy(), std::nullopt);
  EXPECT_TRUE(game_process_results_copy().empty());

  // Losing elevation does not stop the tuning of a process of the user's own. AboveNormal is also
  // the priority that a start without elevation puts into the rule.
  host.set_elevated(false);
  EXPECT_EQ(tune_game_processes(host),
            (std::vector<ProcessOutcome>{{"Game.exe", OutcomeKind::Tuned, 4100u, std::nullopt}}));
  EXPECT_EQ(host.process(4100)->priority, PriorityClass::AboveNormal);
}

// A missing process is no failure: the outcome is Waiting without a pid, and the rule stays in
// place, so a later pass finds the game once it runs.
TEST_F(GameRuleSession, AGameNotRunningYetWaitsAndIsTunedWhenItStarts) {
  host.remove_process(4100);
  set_active_game_rule(rule());
  EXPECT_EQ(tune_game_processes(host),
            (std::vector<ProcessOutcome>{{"Game.exe", OutcomeKind::Waiting, std::nullopt, std::nullopt}}));
  engine::SimProcess game;
  game.pid = 5200;
  // Both pid and letter case differ from before, so the second pass has to look the process up
  // afresh by name instead of relying on anything the first pass saw.
  game.exe = "GAME.EXE";
  game.image = "C:\\Games\\GAME.EXE";
  host.add_process(game);
  EXPECT_EQ(tune_game_processes(host),
            (std::vector<ProcessOutcome>{{"Game.exe", OutcomeKind::Tuned, 5200u, std::nullopt}}));
  EXPECT_EQ(end_game_tuning(host), 1u);
}

// Plays two interleavings without threads: the hook runs inside the pass, right after the rule was
// copied, where a stop or a new start from another thread could land.
TEST_F(GameRuleSession, APassThatCopiedTheRuleBeforeTheBoostEndedTunesNothingAfterIt) {
  set_active_game_rule(rule());
  // The end lands between the pass's copy of the rule and its tuning.
  set_tuning_pass_hook([this] {
    // The hook removes itself first, so it acts in one pass only.
    set_tuning_pass_hook({});
    (void)end_game_tuning(host);
  });
  (void)tune_game_processes(host);
  // Normal is what matters here: the end has already given the processes back, so a priority
  // raised by the late pass would have no rule left to undo it.
  EXPECT_EQ(host.process(4100)->priority, PriorityClass::Normal);
  EXPECT_EQ(active_game_rule_copy(), std::nullopt);
  EXPECT_TRUE(game_process_results_copy().empty());

  // A pass whose rule was replaced meanwhile leaves the new rule to its own pass.
  set_active_game_rule(rule(PriorityClass::High));
  // Clearing the hook is essential in this half. Left in place, it would replace the rule again
  // during the second pass, and that pass could then tune nothing either.
  set_tuning_pass_hook([] {
    set_tuning_pass_hook({});
    set_active_game_rule(rule(PriorityClass::AboveNormal));
  });
  (void)tune_game_processes(host);
  // The first pass copied High but finds AboveNormal in force, so it applies neither. The next
  // pass copies the new rule and raises the process to AboveNormal.
  EXPECT_EQ(host.process(4100)->priority, PriorityClass::Normal);
  (void)tune_game_processes(host);
  EXPECT_EQ(host.process(4100)->priority, PriorityClass::AboveNormal);
}

// The boost's network group writes the game's file name under this key as "Application Name", so
// the tests read that value to tell whether the group is applied.
constexpr const char* k_qos_key = "SOFTWARE\\Policies\\Microsoft\\Windows\\QoS\\Tarvex";
constexpr const char* k_system_profile = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile";
// Each path serves as the stored game's executable, as the source of its id and as the image of
// its simulated processes, which keeps the three in agreement.
constexpr const char* k_game_exe = "C:\\Games\\Racer\\game.exe";
constexpr const char* k_other_exe = "D:\\Games\\Chess\\other.exe";

// Leaves the priority at its default, which the tests expect to read as Normal before a boost and
// after its end.
engine::SimProcess user_process(std::uint32_t pid, std::string exe, std::string image, std::uint64_t created) {
  engine::SimProcess p;
  p.pid = pid;
  p.exe = std::move(exe);
  p.user = true;
  p.image = std::move(image);
  p.created = created;
  return p;
}

// Records the calls a boost makes, to tell which steps ran.
class CallRecorder final : public tarvex::testing::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  // Notes the path before forwarding, so a write counts as attempted even when the inner host
  // refuses it. The hive is not kept.
  bool reg_write(Hive hive, std::string_view path, std::string_view name, const engine::RegValue& value) override {
    written.emplace_back(path);
    return inner_.reg_write(hive, path, name, value);
  }
  // Stops and starts share one list, so an empty list proves that a boost neither paused a service
  // nor started one again.
  bool stop_service(std::string_view name) override {
    services.emplace_back(name);
    return inner_.stop_service(name);
  }
  bool start_service(std::string_view name) override {
    services.emplace_back(name);
    return inner_.start_service(name);
  }
  // True when a recorded path begins with the prefix, letter case included. A parent key thus
  // stands for the keys below it, such as those of the single adapters.
  bool wrote_under(std::string_view prefix) const {
    return std::any_of(written.begin(), written.end(),
                       [&](const std::string& path) { return path.rfind(prefix, 0) == 0; });
  }
  std::vector<std::string> written;
  std::vector<std::string> services;
};

// A desktop with two processes of one user game, a second game, and a
// second tunable adapter after the first.
class BoostSession : public testing::AppFixture {
 protected:
  // The process with the larger pid is added first, so a boost that simply took the first match
  // would raise 7040 instead of 512.
  void SetUp() override {
    host_.add_process(user_process(7040, "game.exe", k_game_exe, 900));
    host_.add_process(user_process(512, "game.exe", k_game_exe, 800));
    host_.add_process(user_process(3300, "other.exe", k_other_exe, 700));
    // The simulated desktop already has the tunable adapter "0000". This one starts with "*EEE" at
    // "1", so a tuning that goes beyond the first adapter would show as "0".
    host_.set_reg(Hive::Hklm, engine::network_adapter_key("0009"), "DriverDesc", engine::RegValue::sz("Second LAN"));
    host_.set_reg(Hive::Hklm, engine::network_adapter_key("0009"), "*EEE", engine::RegValue::sz("1"));
    // The genres differ on purpose: competitive_fps leads to the aggressive profile and a preset
    // with a network group, strategy to a preset without one.
    ASSERT_TRUE(engine::save_user_games({
        {game, "Racer", k_game_exe, engine::Genre::competitive_fps},
        {other, "Chess", k_other_exe, engine::Genre::strategy},
    }));
    (void)end_game_tuning(host_);
  }
  // Ends the whole boost and not just the tuning, since a test may finish with a preset, an
  // adapter and paused services still in place. With no boost running this does no harm, as the
  // steps run regardless.
  void TearDown() override { (void)end_game_boost(host_); }

  // The pid must belong to a process on the host, because the lookup's result is dereferenced
  // directly.
  engine::PriorityClass priority_of(std::uint32_t pid) const { return host_.process(pid)->priority; }
  std::optional<engine::RegValue> hklm(std::string_view path, std::string_view name) {
    return host_.reg_read(Hive::Hklm, path, name);
  }
  // In these tests "1" means the adapter is as it was and "0" that it has been tuned.
  std::optional<engine::RegValue> eee_of(std::string_view subkey) {
    return hklm(engine::network_adapter_key(subkey), "*EEE");
  }

  tarvex::testing::ScopedEnv drives_{"TARVEX_SIM_DRIVES", path_to_utf8(dir_.path() / "drives")};
  // The ids are derived from the paths by the engine's own function, so they match the entries
  // saved in SetUp without being spelled out.
  const std::string game = engine::user_game_id(k_game_exe);
  const std::string other = engine::user_game_id(k_other_exe);
};

TEST_F(BoostSession, NotElevatedRaisesTheSmallestPidToAboveNormalAndTouchesNoAdapterNetworkOrService) {
  set_elevated(false);
  // The boost acts through the recorder, which passes the calls on, so the effects can still be
  // read from host_ itself.
  CallRecorder recorder(host_);
  EXPECT_EQ(testing::started_id(start_game_boost(recorder, game)), game);

  EXPECT_EQ(priority_of(512), engine::PriorityClass::AboveNormal);
  EXPECT_EQ(priority_of(7040), engine::PriorityClass::Normal);
  // The rule names the "aggressive" profile although nothing was applied without elevation; the
  // checks below confirm that no network or adapter key was written.
  EXPECT_EQ(active_game_rule_copy(),
            (GameBoostRule{game, "game.exe", std::nullopt, "aggressive", engine::PriorityClass::AboveNormal}));
  EXPECT_FALSE(recorder.wrote_under(k_qos_key));
  EXPECT_FALSE(recorder.wrote_under(engine::network_adapter_key("")));
  EXPECT_TRUE(recorder.services.empty());
  EXPECT_FALSE(engine::has_pending_clean_record());

  (void)end_game_boost(recorder);
  EXPECT_EQ(priority_of(512), engine::PriorityClass::Normal);
  // The end runs its service step too, but with nothing paused it must not start a service the
  // boost never stopped.
  EXPECT_TRUE(recorder.services.empty());
}

TEST_F(BoostSession, ElevatedBoostAppliesTheGenresProfileTunesTheFirstAdapterPausesAndPutsAllBack) {
  const MachineState before = host_.state();
  EXPECT_EQ(testing::started_id(start_game_boost(host_, game)), game);

  EXPECT_EQ(hklm(k_qos_key, "Application Name"), engine::RegValue::sz("game.exe"));
  EXPECT_EQ(hklm(k_system_profile, "SystemResponsiveness"), engine::RegValue::dword(0)) << "aggressive profile";
  EXPECT_EQ(eee_of("0000"), engine::RegValue::sz("0"));
  EXPECT_EQ(eee_of("0009"), engine::RegValue::sz("1")) << "only the first tunable adapter";
  for (const char* service : {"SysMain", "WSearch", "DiagTrack"}) {
    EXPECT_EQ(host_.service_running(service), false) << service;
  }
  EXPECT_EQ(priority_of(512), engine::PriorityClass::High);
  EXPECT_EQ(priority_of(7040), engine::PriorityClass::Normal);
  // Compared with the start without elevation, two fields differ: the tuned adapter is noted, so
  // the end knows which one to put back, and the priority is High.
  EXPECT_EQ(active_game_rule_copy(),
            (GameBoostRule{game, "game.exe", "0000", "aggressive", engine::PriorityClass::High}));
  EXPECT_EQ(engine::load_profile_book().active->game, game);

  (void)end_game_boost(host_);
  // An empty text means no difference is left. The single comparison covers registry values,
  // services and priorities together.
  EXPECT_EQ(testing::changes_left(before, host_.state()), "");
  // Two processes of the game are running, but only pid 512 was raised, so only one is counted as
  // put back.
  EXPECT_EQ(last_game_revert_copy(), 1u);
  EXPECT_FALSE(engine::load_profile_book().active);
}

// The order matters for the restore. Had B begun on A's values, it would take "*EEE" at "0" on
// adapter "0000" for the original and leave it there at its own end; the last comparison, with the
// state before A, would show that.
TEST_F(BoostSession, StartingGameBOverGameAPutsABackFirst) {
  const MachineState before = host_.state();
  ASSERT_EQ(testing::started_id(start_game_boost(host_, game)), game);
  ASSERT_EQ(priority_of(512), engine::PriorityClass::High);

  EXPECT_EQ(testing::started_id(start_game_boost(host_, other)), other);
  EXPECT_EQ(priority_of(512), engine::PriorityClass::Normal);
  EXPECT_EQ(priority_of(3300), engine::PriorityClass::High);
  // A wrote this value and B does not write it again, so its absence proves that A's network group
  // was really put back.
  EXPECT_EQ(hklm(k_qos_key, "Application Name"), std::nullopt) << "strategy's preset has no network group";
  EXPECT_EQ(engine::load_profile_book().active->game, other);
  EXPECT_EQ(active_game_rule_copy()->exe, "other.exe");
  EXPECT_EQ(last_game_revert_copy(), std::nullopt) << "B's rule replaced A's count";

  (void)end_game_boost(host_);
  EXPECT_EQ(testing::changes_left(before, host_.state()), "");
}

TEST_F(BoostSession, AnUnknownGameLeavesTheRunningBoostAlone) {
  ASSERT_EQ(testing::started_id(start_game_boost(host_, game)), game);
  const MachineState during = host_.state();
  // An id that is in no library answers nothing rather than an error, and this must be decided
  // before the previous boost is touched.
  EXPECT_EQ(testing::started_id(start_game_boost(host_, "user:0000000000000000")), std::nullopt);
  EXPECT_EQ(host_.state(), during);
  EXPECT_EQ(active_game_rule_copy()->game, game);
}

TEST_F(BoostSession, AReconciliationInTheMiddleOfABoostChangesNothingOfIt) {
  ASSERT_EQ(testing::started_id(start_game_boost(host_, game)), game);
  const MachineState during = host_.state();
  // The boost applied the adapter tuning and the network group without the user's switches asking
  // for them. Reconciliation would put them back if boost_held_groups did not name them.
  reconcile_groups(context_);
  EXPECT_EQ(host_.state(), during) << engine::state_difference(during, host_.state());
  EXPECT_EQ(hklm(k_qos_key, "Application Name"), engine::RegValue::sz("game.exe"));

  // Once the boost has ended, the adapter is reconciled as usual again.
  (void)end_game_boost(host_);
  EXPECT_TRUE(boost_held_groups().empty());
}

TEST_F(BoostSession, ADashboardAdapterGroupStaysAppliedAcrossABoost) {
  // The dashboard's group tunes both adapters, so the boost finds "0000" already covered, takes no
  // tuning of its own and leaves the rule's adapter empty. Its end therefore has no adapter to put
  // back.
  ASSERT_TRUE(set_group(context_, engine::GroupId::adapter, true).empty());
  ASSERT_EQ(eee_of("0009"), engine::RegValue::sz("0"));
  const MachineState with_adapter = host_.state();

  ASSERT_EQ(testing::started_id(start_game_boost(host_, game)), game);
  EXPECT_EQ(eee_of("0000"), engine::RegValue::sz("0"));
  EXPECT_EQ(eee_of("0009"), engine::RegValue::sz("0")) << "the dashboard's group still covers every adapter";
  EXPECT_EQ(active_game_rule_copy()->adapter, std::nullopt);

  (void)end_game_boost(host_);
  EXPECT_EQ(testing::changes_left(with_adapter, host_.state()), "");
  // The group's snapshot must survive as well as the values, since it holds what a later
  // switch-off restores.
  EXPECT_TRUE(engine::group_snapshot(engine::load_snapshots(), "adapter"));
}

TEST_F(BoostSession, AGameNamedProcessInTheSystemFolderAndAReusedPidAreLeftUntouched) {
  // Pid 100 is smaller than 512, so the smallest-pid choice would land on it if processes in the
  // system folder were not ruled out first.
  host_.add_process(user_process(100, "game.exe", "C:\\Windows\\System32\\game.exe", 100));
  ASSERT_EQ(testing::started_id(start_game_boost(host_, game)), game);
  EXPECT_EQ(priority_of(100), engine::PriorityClass::Normal);
  EXPECT_EQ(priority_of(512), engine::PriorityClass::High);

  // The game quits and Windows hands its id to another program.
  engine::SimProcess stranger = user_process(512, "notes.exe", "C:\\Tools\\notes.exe", 5000);
  // Set apart from Normal, the value the boost remembers for pid 512, so that a restore applied to
  // the wrong process would be visible.
  stranger.priority = engine::PriorityClass::BelowNormal;
  host_.add_process(stranger);
  (void)end_game_boost(host_);
  EXPECT_EQ(priority_of(512), engine::PriorityClass::BelowNormal);
  // Zero and not empty: the stop did have a rule, but the process it had tuned is gone.
  EXPECT_EQ(last_game_revert_copy(), 0u);
}

TEST_F(BoostSession, GroupsTheUsersSwitchesTurnedOnDuringABoostStayAppliedWhenItEnds) {
  const MachineState before = host_.state();
  struct Row {
    const char* name;
    // An ASSERT that fails inside one of these functions leaves that function only; the row then
    // carries on with its remaining steps.
    std::function<void()> switch_on;
    std::function<void()> end;
    std::function<void()> switch_off;
    // boost_set also switches the services group on over the boost's paused
    // services, which the group then records as stopped: the service pause
    // and that group are another matter, so only the groups are checked.
    bool services_held;
  };
  const Row rows[] = {
      {"gpu switched on, the boost ended", [&] { ASSERT_TRUE(set_group(context_, engine::GroupId::gpu, true).empty()); },
       [&] { ASSERT_TRUE(end_game_boost(host_).ok()); },
       [&] { ASSERT_TRUE(set_group(context_, engine::GroupId::gpu, false).empty()); }, false},
      {"gpu switched on, another game boosted over it",
       [&] { ASSERT_TRUE(set_group(context_, engine::GroupId::gpu, true).empty()); },
       [&] {
         // The gpu group has to outlast two ends here: the first game's preset being put back by
         // this start, and the stop of the second boost.
         ASSERT_EQ(testing::started_id(start_game_boost(host_, other)), other);
         ASSERT_TRUE(engine::group_snapshot(engine::load_snapshots(), "gpu"));
         ASSERT_TRUE(end_game_boost(host_).ok());
       },
       [&] { ASSERT_TRUE(set_group(context_, engine::GroupId::gpu, false).empty()); }, false},
      {"boost_set on, the boost ended", [&] { (void)boost_set(context_, true); },
       [&] { ASSERT_TRUE(end_game_boost(host_).ok()); }, [&] { (void)boost_set(context_, false); }, true},
  };
  // The rows share one machine and one set of switches, so each must leave both as it found them.
  // The boost_set row skips the full comparison and for that reason stands last.
  for (const Row& row : rows) {
    ASSERT_EQ(testing::started_id(start_game_boost(host_, game)), game) << row.name;
    // Makes sure the preset had already applied gpu before the user switches it on. Only then do
    // both the boost and the switch hold the same group, which is the case under test.
    ASSERT_TRUE(engine::group_snapshot(engine::load_snapshots(), "gpu")) << row.name;
    row.switch_on();
    row.end();
    EXPECT_TRUE(engine::group_snapshot(engine::load_snapshots(), "gpu")) << row.name;
    EXPECT_TRUE(load_group_prefs()[engine::GroupId::gpu]) << row.name;
    // What the end left is what the switches hold: a reconciliation changes nothing.
    const MachineState ended = host_.state();
    reconcile_groups(context_);
    if (row.services_held) {
      const GroupPrefs prefs = load_group_prefs();
      const engine::GroupSnapshot store = engine::load_snapshots();
      for (const engine::GroupId id : engine::k_tracked_groups) {
        const std::string_view text = engine::group_id_text(id);
        // Reads as "switched on implies a snapshot". Groups whose switch is off are passed over.
        EXPECT_TRUE(!prefs[id] || engine::group_snapshot(store, text)) << row.name << ": " << text;
      }
      row.switch_off();
      continue;
    }
    EXPECT_EQ(host_.state(), ended) << row.name << "\n" << engine::state_difference(ended, host_.state());
    row.switch_off();
    EXPECT_EQ(testing::changes_left(before, host_.state()), "") << row.name;
  }
}

// Read as all off, prefs.json would have a stop, a start over the boost or a
// reset put back a group the user switched on during the boost.
TEST_F(BoostSession, APrefsJsonThatCannotBeReadStartsEndsAndResetsNothingAndTheSwitchedGroupStays) {
  const MachineState before = host_.state();
  ASSERT_EQ(testing::started_id(start_game_boost(host_, game)), game);
  ASSERT_TRUE(set_group(context_, engine::GroupId::gpu, true).empty());
  const MachineState during = host_.state();
  {
    // The file stays unreadable to the end of this block; the stop after it succeeds because the
    // hold is gone by then.
    const tarvex::testing::HeldFile held(file("prefs.json"), tarvex::testing::HeldFile::Against::reads);
    const auto refused = [](const Status& status) {
      return !status.ok() && status.error().starts_with("prefs.json could not be read: ");
    };
    EXPECT_TRUE(refused(end_game_boost(host_)));
    const BoostStart started = start_game_boost(host_, other);
    // An error is required, not just a missing id: a successful result with nothing in it would
    // mean an unknown game or a closed gate.
    EXPECT_TRUE(!started.ok() && started.error().starts_with("prefs.json could not be read: "))
        << testing::started_id(started).value_or("nothing");
    // Both kinds of reset are tried because Ended also takes the game off the user's list, and
    // that must not happen before the refusal either.
    EXPECT_TRUE(refused(reset_game_preset(host_, game, RunningBoost::PresetOnly)));
    EXPECT_TRUE(refused(reset_game_preset(host_, game, RunningBoost::Ended)));
  }
  EXPECT_EQ(host_.state(), during) << engine::state_difference(during, host_.state());
  EXPECT_EQ(engine::load_profile_book().active->game, game);

  ASSERT_TRUE(end_game_boost(host_).ok());
  EXPECT_TRUE(engine::group_snapshot(engine::load_snapshots(), "gpu"));
  // The end left gpu applied for the user's switch, so this switch-off is what finally restores it
  // and makes the comparison with the first state possible.
  ASSERT_TRUE(set_group(context_, engine::GroupId::gpu, false).empty());
  EXPECT_EQ(testing::changes_left(before, host_.state()), "");
}

// The book that cannot be read names the preset whose groups run: the
// reconciliation leaves them, and the stop ends nothing until it can tell.
TEST_F(BoostSession, ABookThatCannotBeReadIsNoBoostEndedAndTheReconciliationChangesNothing) {
  const MachineState before = host_.state();
  ASSERT_EQ(testing::started_id(start_game_boost(host_, game)), game);
  const MachineState during = host_.state();
  {
    const tarvex::testing::HeldFile held(file("game-profiles.json"), tarvex::testing::HeldFile::Against::reads);
    // Answers nothing to check here; the comparison after the block shows that it left the
    // preset's groups alone, even though the book could not name them.
    reconcile_groups(context_);
    const Status ended = end_game_boost(host_);
    ASSERT_FALSE(ended.ok());
    EXPECT_TRUE(ended.error().starts_with("game-profiles.json could not be read: ")) << ended.error();
  }
  EXPECT_EQ(host_.state(), during) << engine::state_difference(during, host_.state());
  // The refused stop must keep the rule too. Clearing it would leave the preset applied while the
  // game's process is no longer tuned.
  EXPECT_EQ(active_game_rule_copy()->game, game);

  ASSERT_TRUE(end_game_boost(host_).ok());
  EXPECT_EQ(testing::changes_left(before, host_.state()), "");
}

TEST_F(BoostSession, NoBoostStartsOnceTheQuitGateClosesAndItsEndStillRestores) {
  const MachineState before = host_.state();
  ASSERT_EQ(testing::started_id(start_game_boost(host_, game)), game);
  engine::close_quit_gate();
  // A closed gate answers nothing, not an error, and the refusal comes before the running boost is
  // put back, so the first game stays active.
  EXPECT_EQ(testing::started_id(start_game_boost(host_, other)), std::nullopt);
  EXPECT_EQ(engine::load_profile_book().active->game, game);
  EXPECT_EQ(priority_of(3300), engine::PriorityClass::Normal);
  (void)tune_game_processes(host_);
  EXPECT_TRUE(end_game_boost(host_).ok());
  // Tried again with no boost running, to show that the gate itself refuses the start and not the
  // boost that was in the way before.
  EXPECT_EQ(testing::started_id(start_game_boost(host_, other)), std::nullopt);
  // The gate is shared by the whole test process, so it has to open again for later tests. Between
  // closing and reopening stand only EXPECT checks, because a failing ASSERT would return early
  // and leave it closed.
  engine::reopen_quit_gate();
  EXPECT_FALSE(engine::load_profile_book().active);
  EXPECT_EQ(testing::changes_left(before, host_.state()), "");
}

}  // namespace
}  // namespace tarvex::app::games
