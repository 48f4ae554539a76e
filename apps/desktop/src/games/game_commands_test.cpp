#include "apps/desktop/src/games/game_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "apps/desktop/src/games/auto_boost.hpp"
#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/games/process_status.hpp"
#include "apps/desktop/src/commands/group_switching.hpp"
#include "apps/desktop/src/commands/switch_lock.hpp"
#include "apps/desktop/src/commands/tuning_commands.hpp"
#include "apps/desktop/src/dashboard/dashboard_status.hpp"
#include "apps/desktop/src/games/game_command_texts.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/test_support/app_fixture.hpp"
#include "apps/desktop/src/test_support/program_quit.hpp"
#include "apps/desktop/src/test_support/second_command.hpp"
#include "engine/cleaner/clean_status.hpp"
#include "engine/cleaner/service_pause.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/games/preset_groups.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/games/user_games.hpp"
#include "engine/test_support/book_breaking_host.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/refused_saves.hpp"
#include "engine/test_support/set_aside_record.hpp"
#include "engine/tweaks/groups/tweak_item.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::app::games {
namespace {

using engine::PriorityClass;

constexpr std::uint32_t k_game_pid = 30100;

// The desktop machine with two user games on disk, the first one running.
class GameCommandsTest : public testing::AppFixture {
 protected:
  GameCommandsTest() {
    std::filesystem::create_directories(dir_.path() / "games");
    tarvex::testing::write_file(exe("Racer.exe"), "MZ");
    tarvex::testing::write_file(exe("Builder.exe"), "MZ");
    engine::SimProcess process;
    process.pid = k_game_pid;
    process.exe = "Racer.exe";
    process.user = true;
    process.image = path_to_utf8(exe("Racer.exe"));
    process.created = 133790120000000000ull;
    host_.add_process(process);
    set_auto_boost_game(std::nullopt);
    set_user_stops({});
    // The detection cache outlives a test: start from this machine's scan.
    (void)scan_games_cached(host_, true);
  }
  ~GameCommandsTest() override {
    (void)end_game_tuning(host_);
    set_auto_boost_game(std::nullopt);
    set_user_stops({});
  }

  std::filesystem::path exe(const char* name) const { return dir_.path() / "games" / name; }

  // Adds the game and answers its id.
  std::string add(const char* name, const char* genre = "racing") {
    const Result<engine::GamesStatus> status = add_game(host_, path_to_utf8(exe(name)), std::nullopt, genre);
    EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error());
    return engine::user_game_id(path_to_utf8(exe(name)));
  }

  std::optional<std::string> active_game() const {
    const std::optional<engine::ActiveProfile> active = engine::load_profile_book().active;
    return active ? std::optional<std::string>(active->game) : std::nullopt;
  }

  PriorityClass priority() const { return host_.process(k_game_pid)->priority; }

  std::string racer_id() const { return engine::user_game_id(path_to_utf8(exe("Racer.exe"))); }
  void boost_racer_preset();
};

TEST_F(GameCommandsTest, AddRefusesAnUnknownGenreAsSentAndTheUsersRefusalsInPersianStoringNothing) {
  struct Row {
    std::string exe, genre, error;
  };
  const Row rows[] = {
      {path_to_utf8(exe("Racer.exe")), "Racing", "unknown genre: Racing"},
      {path_to_utf8(exe("Racer.exe")), "", "unknown genre: "},
      {path_to_utf8(exe("missing.exe")), "racing", std::string(engine::add_game_error_text(engine::UserGameError::NotFound))},
      {path_to_utf8(dir_.path() / "games"), "other", std::string(engine::add_game_error_text(engine::UserGameError::NotExe))},
  };
  for (const Row& row : rows) {
    const Result<engine::GamesStatus> status = add_game(host_, row.exe, std::nullopt, row.genre);
    ASSERT_FALSE(status.ok()) << row.genre;
    EXPECT_EQ(status.error(), row.error);
  }
  EXPECT_FALSE(exists("user-games.json"));
}

// The list file stays as it was and the answer says why, in the file's own
// words, inside the Persian sentence.
TEST_F(GameCommandsTest, AddAnswersTheErrorOfAListFileThatCannotBeReadSetAsideOrWritten) {
  using tarvex::testing::HeldFile;
  const struct {
    const char* bytes;
    HeldFile::Against against;
    const char* error;
  } rows[] = {
      {R"([{"id":"user:1","name":"a","exe":"C:\\a.exe","genre":"racing"}])", HeldFile::Against::reads,
       "user-games.json could not be read: "},
      {"[", HeldFile::Against::moves, "user-games.json could not be set aside: "},
      {"[]", HeldFile::Against::saves, "user-games.json could not be written: "},
  };
  for (const auto& row : rows) {
    put("user-games.json", row.bytes);
    Result<engine::GamesStatus> status = Error{};
    {
      const HeldFile held(file("user-games.json"), row.against);
      status = add_game(host_, path_to_utf8(exe("Racer.exe")), std::nullopt, "racing");
    }
    ASSERT_FALSE(status.ok()) << row.error;
    const std::string start = std::string(game_command_texts::game_list_untouched) + "\u2068" + row.error;
    EXPECT_TRUE(status.error().starts_with(start)) << status.error();
    EXPECT_TRUE(status.error().ends_with("\u2069")) << status.error();
    EXPECT_EQ(contents("user-games.json"), row.bytes);
    EXPECT_EQ(tarvex::testing::set_aside_copies(file("user-games.json")), std::vector<std::string>{});
  }
}

TEST_F(GameCommandsTest, AddWithoutANameListsTheGameUnderItsFileStem) {
  const Result<engine::GamesStatus> status = add_game(host_, path_to_utf8(exe("Racer.exe")), std::nullopt, "racing");
  ASSERT_TRUE(status.ok()) << status.error();
  ASSERT_EQ(status->games.size(), 1u);
  EXPECT_EQ(status->games[0].name, "Racer");
  EXPECT_EQ(status->games[0].genre, engine::Genre::racing);
}

TEST_F(GameCommandsTest, ActivatingByHandBoostsTheProcessAndClearsTheAutomaticGame) {
  const std::string racer = add("Racer.exe");
  set_auto_boost_game("steam:1");
  const Result<engine::GamesStatus> status = activate_game(host_, racer);
  ASSERT_TRUE(status.ok()) << status.error();
  ASSERT_TRUE(status->active);
  EXPECT_EQ(status->active->game, racer);
  EXPECT_EQ(auto_boost_game_id(), std::nullopt);
  EXPECT_EQ(priority(), PriorityClass::High);

  // An id not in the library changes nothing and is no error.
  set_auto_boost_game("steam:1");
  const Result<engine::GamesStatus> unknown = activate_game(host_, "steam:404");
  ASSERT_TRUE(unknown.ok()) << unknown.error();
  EXPECT_EQ(unknown->active->game, racer);
  EXPECT_EQ(auto_boost_game_id(), "steam:1");
}

TEST_F(GameCommandsTest, ProcessStatusAfterAStopCountsTheProcessesPutBack) {
  const std::string racer = add("Racer.exe");
  const std::string builder = add("Builder.exe", "sandbox");
  // No boost: nothing but what an earlier stop put back.
  ProcessStatus none = refresh_process_status(host_);
  none.restored.reset();
  none.already_reverted = false;
  EXPECT_EQ(none, ProcessStatus{});

  (void)activate_game(host_, racer);
  const ProcessStatus tuned = refresh_process_status(host_);
  EXPECT_EQ(tuned.state, engine::OutcomeKind::Tuned);
  EXPECT_EQ(tuned.pid, k_game_pid);
  (void)stop_game_boost(host_);
  const ProcessStatus stopped = refresh_process_status(host_);
  EXPECT_EQ(stopped.game, std::nullopt);
  EXPECT_EQ(stopped.restored, 1u);
  EXPECT_FALSE(stopped.already_reverted);
  EXPECT_EQ(priority(), PriorityClass::Normal);

  // A game that is not running waits, and its stop puts nothing back.
  (void)activate_game(host_, builder);
  const ProcessStatus waiting = refresh_process_status(host_);
  EXPECT_EQ(waiting.state, engine::OutcomeKind::Waiting);
  EXPECT_EQ(waiting.pid, std::nullopt);
  (void)stop_game_boost(host_);
  const ProcessStatus nothing_back = refresh_process_status(host_);
  EXPECT_EQ(nothing_back.restored, 0u);
  EXPECT_TRUE(nothing_back.already_reverted);
}

TEST_F(GameCommandsTest, SwitchingAutoOffEndsOnlyTheBoostTheTickStarted) {
  const std::string racer = add("Racer.exe");
  struct Row {
    const char* name;
    bool by_tick;
    std::optional<std::string> active_after;
  };
  const Row rows[] = {{"started by the tick", true, std::nullopt}, {"started by hand", false, racer}};
  for (const Row& row : rows) {
    EXPECT_TRUE(set_auto_boost(host_, true).value()) << row.name;
    (void)activate_game(host_, racer);
    if (row.by_tick) set_auto_boost_game(racer);
    EXPECT_FALSE(set_auto_boost(host_, false).value()) << row.name;
    EXPECT_EQ(contents("auto.json"), R"({"on":false})");
    EXPECT_EQ(active_game(), row.active_after) << row.name;
    EXPECT_EQ(auto_boost_game_id(), std::nullopt) << row.name;
    (void)stop_game_boost(host_);
  }
}

// The switch is not in force until auto.json takes it: the answer is the
// save's error, and the boost the tick started goes on.
TEST_F(GameCommandsTest, AnAutoSwitchThatCannotBeStoredAnswersWhyAndEndsNothing) {
  using tarvex::testing::HeldFile;
  const std::string racer = add("Racer.exe");
  const struct {
    HeldFile::Against against;
    const char* error;
  } rows[] = {{HeldFile::Against::reads, "auto.json could not be read: "}, {HeldFile::Against::moves, ""}};
  for (const auto& row : rows) {
    ASSERT_TRUE(set_auto_boost(host_, true).value());
    (void)activate_game(host_, racer);
    set_auto_boost_game(racer);
    Result<bool> armed = false;
    {
      const HeldFile held(file("auto.json"), row.against);
      armed = set_auto_boost(host_, false);
    }
    ASSERT_FALSE(armed.ok()) << row.error;
    EXPECT_TRUE(armed.error().starts_with(row.error)) << armed.error();
    EXPECT_NE(armed.error().find("(os error "), std::string::npos) << armed.error();
    EXPECT_EQ(contents("auto.json"), R"({"on":true})");
    EXPECT_EQ(active_game(), racer);
    EXPECT_EQ(auto_boost_game_id(), racer);
    (void)stop_game_boost(host_);
  }
}

TEST_F(GameCommandsTest, RemovingTheActiveGameEndsItsBoostButKeepsTheAutomaticGame) {
  const std::string racer = add("Racer.exe");
  (void)activate_game(host_, racer);
  set_auto_boost_game(racer);
  const engine::GamesStatus status = remove_game(host_, racer).value();
  EXPECT_FALSE(status.active);
  EXPECT_TRUE(status.games.empty());
  EXPECT_EQ(priority(), PriorityClass::Normal);
  EXPECT_EQ(engine::find_game_profile(racer), std::nullopt);
  EXPECT_EQ(auto_boost_game_id(), racer);
}

// Runs `during` once, at the first service a boost's end starts again: within
// the end's hold of the switch lock, after the book recorded the end.
class RestartingServices final : public tarvex::testing::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  std::function<void()> during;

  bool start_service(std::string_view name) override {
    if (const std::function<void()> once = std::exchange(during, nullptr)) once();
    return inner_.start_service(name);
  }
};

// The switch lock's contention hook for the life of the object.
class ContentionHook {
 public:
  explicit ContentionHook(std::function<void()> hook) { set_switch_lock_contention_hook(std::move(hook)); }
  ContentionHook(const ContentionHook&) = delete;
  ContentionHook& operator=(const ContentionHook&) = delete;
  ~ContentionHook() { set_switch_lock_contention_hook(nullptr); }
};

// The tray's tick runs while the removal restarts the services within its
// hold, and the removal goes on once the tick waits for the lock: the tick
// found the game listed, and no preset was active any more.
TEST_F(GameCommandsTest, ATickDuringTheGamesRemovalNeverBoostsItAgain) {
  const std::string racer = add("Racer.exe");
  ASSERT_TRUE(set_auto_boost(host_, true).value());
  ASSERT_TRUE(activate_game(host_, racer).ok());
  ASSERT_TRUE(engine::has_pending_clean_record());

  std::promise<void> tick_waits;
  std::once_flag waits_once;
  const auto waits = [&] { std::call_once(waits_once, [&] { tick_waits.set_value(); }); };
  const ContentionHook hook(waits);
  std::thread tick;
  RestartingServices removing(host_);
  removing.during = [&] {
    tick = std::thread([&] {
      auto_boost_tick(live_auto_boost_world(host_));
      waits();
    });
    tick_waits.get_future().wait();
  };
  const Result<engine::GamesStatus> status = remove_game(removing, racer);
  ASSERT_TRUE(tick.joinable());
  tick.join();
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_TRUE(status->games.empty());
  EXPECT_FALSE(engine::load_profile_book().active);
  EXPECT_EQ(engine::find_game_profile(racer), std::nullopt);
  EXPECT_EQ(priority(), PriorityClass::Normal);
  EXPECT_FALSE(active_game_rule_copy());
  EXPECT_FALSE(engine::has_pending_clean_record());
  (void)stop_game_boost(host_);
}

// A reset ends only the preset: the process rule, the adapter and the paused
// services run on until a stop, or the game's removal.
TEST_F(GameCommandsTest, RemovingAGameWhoseBoostOutlivedItsPresetEndsTheBoost) {
  const std::string racer = add("Racer.exe");
  const engine::MachineState before = host_.state();
  ASSERT_TRUE(activate_game(host_, racer).ok());
  ASSERT_TRUE(games::reset_game_profile(host_, racer).ok());
  ASSERT_EQ(priority(), PriorityClass::High);
  ASSERT_FALSE(engine::load_profile_book().active);

  const Result<engine::GamesStatus> removed = remove_game(host_, racer);
  ASSERT_TRUE(removed.ok()) << removed.error();
  EXPECT_TRUE(removed->games.empty());
  EXPECT_EQ(priority(), PriorityClass::Normal);
  EXPECT_FALSE(active_game_rule_copy());
  EXPECT_EQ(testing::changes_left(before, host_.state()), "");
}

// The services of the pause that each group keeps stopped while it is on;
// every group the table does not name keeps none of them.
const std::map<engine::GroupId, std::vector<std::string>> k_groups_keeping_paused_services{
    {engine::GroupId::services, {"SysMain", "WSearch", "DiagTrack"}},
    {engine::GroupId::debloat, {"DiagTrack"}},
};

// A group switched on before a boost (the services started again since, as
// after a reboot) or during it: the pause's end, by a stop or the cleaning
// screen's restore, starts only the services no group that is on keeps
// stopped, and the group's revert then leaves the machine as it was.
TEST_F(GameCommandsTest, APausesEndLeavesStoppedEveryServiceAGroupThatIsOnKeepsStopped) {
  const std::string racer = add("Racer.exe");
  ASSERT_TRUE(set_game_profile(host_, racer, {"gpu"}).ok());
  const auto running = [&](std::string_view name) {
    const std::optional<engine::SimService> service = host_.service(name);
    return service && service->state == engine::SimServiceState::Running;
  };
  const struct {
    const char* name;
    std::function<void()> end;
  } ends[] = {
      {"game_deactivate", [&] { ASSERT_TRUE(stop_game_boost(host_).ok()); }},
      {"clean_restore",
       [&] {
         EXPECT_FALSE(engine::clean_restore(host_).pending);
         ASSERT_TRUE(stop_game_boost(host_).ok());
       }},
  };
  for (const engine::GroupId id : engine::k_all_groups) {
    const auto kept = k_groups_keeping_paused_services.find(id);
    const std::vector<std::string> stopped =
        kept == k_groups_keeping_paused_services.end() ? std::vector<std::string>{} : kept->second;
    for (const bool before_boost : {true, false}) {
      for (const auto& end : ends) {
        // Where a group keeps none, one order and one end show it.
        if (stopped.empty() && (!before_boost || &end != &ends[0])) continue;
        SCOPED_TRACE(std::string(engine::group_id_text(id)) + (before_boost ? " on before the boost, " : " on during it, ") +
                     end.name);
        const engine::MachineState before = host_.state();
        if (before_boost) {
          ASSERT_TRUE(group_set(context_, engine::group_id_text(id), true).ok());
          for (std::string_view name : engine::k_pausable_services) (void)host_.start_service(name);
        }
        ASSERT_TRUE(activate_game(host_, racer).ok());
        ASSERT_TRUE(engine::has_pending_clean_record());
        if (!before_boost) {
          ASSERT_TRUE(group_set(context_, engine::group_id_text(id), true).ok());
        }

        end.end();
        EXPECT_FALSE(engine::has_pending_clean_record());
        for (std::string_view name : engine::k_pausable_services) {
          const bool kept_stopped = std::find(stopped.begin(), stopped.end(), name) != stopped.end();
          EXPECT_EQ(running(name), !kept_stopped) << name;
        }

        ASSERT_TRUE(group_set(context_, engine::group_id_text(id), false).ok());
        EXPECT_EQ(testing::changes_left(before, host_.state()), "");
      }
    }
  }
}

// The other way round: a group switched off while the boost runs leaves the
// paused services to the pause, whose end starts them.
TEST_F(GameCommandsTest, AGroupSwitchedOffDuringABoostLeavesThePausedServicesStoppedTillItsEnd) {
  const std::string racer = add("Racer.exe");
  ASSERT_TRUE(set_game_profile(host_, racer, {"gpu"}).ok());
  for (const auto& [id, kept] : k_groups_keeping_paused_services) {
    SCOPED_TRACE(engine::group_id_text(id));
    const engine::MachineState before = host_.state();
    ASSERT_TRUE(activate_game(host_, racer).ok());
    ASSERT_TRUE(group_set(context_, engine::group_id_text(id), true).ok());
    ASSERT_TRUE(group_set(context_, engine::group_id_text(id), false).ok());
    EXPECT_EQ(engine::pending_clean_record().size(), engine::k_pausable_services.size());
    for (std::string_view name : engine::k_pausable_services) {
      EXPECT_EQ(host_.service(name)->state, engine::SimServiceState::Stopped) << name;
    }
    ASSERT_TRUE(stop_game_boost(host_).ok());
    EXPECT_EQ(testing::changes_left(before, host_.state()), "");
  }
}

// Which preset the book names is unknown: the stop and the removal end
// nothing and say why, and once the book reads again the stop ends it all.
TEST_F(GameCommandsTest, AStopOrRemovalOverABookThatCannotBeReadAnswersWhyAndEndsNothing) {
  const std::string racer = add("Racer.exe");
  const engine::MachineState before = host_.state();
  ASSERT_TRUE(activate_game(host_, racer).ok());
  const engine::MachineState during = host_.state();
  const std::string book = contents("game-profiles.json");
  {
    const tarvex::testing::HeldFile held(file("game-profiles.json"), tarvex::testing::HeldFile::Against::reads);
    const Result<engine::GamesStatus> stopped = stop_game_boost(host_);
    ASSERT_FALSE(stopped.ok());
    EXPECT_TRUE(stopped.error().starts_with(std::string(game_command_texts::boost_not_ended) +
                                            "\u2068game-profiles.json could not be read: "))
        << stopped.error();
    const Result<engine::GamesStatus> removed = remove_game(host_, racer);
    ASSERT_FALSE(removed.ok());
    EXPECT_TRUE(removed.error().starts_with("game-profiles.json could not be read: ")) << removed.error();
  }
  EXPECT_EQ(host_.state(), during) << engine::state_difference(during, host_.state());
  EXPECT_EQ(contents("game-profiles.json"), book);
  EXPECT_TRUE(engine::find_user_game(racer));
  EXPECT_EQ(active_game_rule_copy()->game, racer);

  ASSERT_TRUE(stop_game_boost(host_).ok());
  EXPECT_EQ(testing::changes_left(before, host_.state()), "");
}

TEST_F(GameCommandsTest, SetProfileKeepsThePresetGroupsAmongTheTextsInTableOrder) {
  const std::string racer = add("Racer.exe");
  (void)set_game_profile(host_, racer, {"timer", "power", "unknown", "game_mode"});
  const std::optional<engine::GameProfile> stored = engine::find_game_profile(racer);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->name, "Racer");
  EXPECT_EQ(stored->groups, (std::vector<std::string>{"game_mode", "power"}));
  EXPECT_FALSE(engine::load_profile_book().active);
}

// A preset the book cannot record would be gone at the next start: the
// answer says so and the book stays as it was.
TEST_F(GameCommandsTest, SetProfileTheBookCannotSaveAnswersItsErrorAndChangesNothing) {
  using tarvex::testing::HeldFile;
  const std::string racer = add("Racer.exe");
  ASSERT_TRUE(set_game_profile(host_, racer, {"power"}).ok());
  const std::string book = contents("game-profiles.json");
  Result<engine::GamesStatus> set = Error{};
  {
    const HeldFile held(file("game-profiles.json"), HeldFile::Against::saves);
    set = set_game_profile(host_, racer, {"gpu"});
  }
  ASSERT_FALSE(set.ok());
  EXPECT_TRUE(set.error().starts_with("game-profiles.json could not be written: ")) << set.error();
  EXPECT_EQ(contents("game-profiles.json"), book);
}

// All of a removal or none of it: a list that cannot be saved keeps the game
// listed, and its boost and its preset with it.
TEST_F(GameCommandsTest, ARemovalTheListCannotSaveAnswersItsErrorAndEndsNothing) {
  using tarvex::testing::HeldFile;
  const std::string racer = add("Racer.exe");
  ASSERT_TRUE(set_game_profile(host_, racer, {"gpu", "power"}).ok());
  ASSERT_TRUE(activate_game(host_, racer).ok());
  const engine::MachineState during = host_.state();
  const std::string book = contents("game-profiles.json");
  const std::string list = contents("user-games.json");
  Result<engine::GamesStatus> removed = Error{};
  {
    const HeldFile held(file("user-games.json"), HeldFile::Against::saves);
    removed = remove_game(host_, racer);
  }
  ASSERT_FALSE(removed.ok());
  EXPECT_TRUE(removed.error().starts_with("user-games.json could not be written: ")) << removed.error();
  EXPECT_EQ(host_.state(), during) << engine::state_difference(during, host_.state());
  EXPECT_EQ(contents("game-profiles.json"), book);
  EXPECT_EQ(contents("user-games.json"), list);
  ASSERT_TRUE(active_game_rule_copy());
  EXPECT_EQ(active_game_rule_copy()->game, racer);

  ASSERT_TRUE(remove_game(host_, racer).ok());
  EXPECT_FALSE(engine::find_game_profile(racer));
  EXPECT_FALSE(engine::find_user_game(racer));
}

// A preset saved while a boost of the game starts: the start read the book
// before the save and found none, and stores the default only if the game
// still has none once it holds the book's lock.
TEST_F(GameCommandsTest, APresetSavedAsItsGamesBoostStartsStaysTheGamesPreset) {
  const std::string racer = add("Racer.exe");
  const std::vector<std::string> groups{"game_mode", "power"};
  {
    const testing::AtStateFileReads start(engine::StateFile::profile_book, [&] { (void)activate_game(host_, racer); },
                                          1);
    ASSERT_TRUE(engine::upsert_game_profile(engine::make_game_profile(racer, "Racer", groups)).ok());
    EXPECT_EQ(start.runs(), 1u);
  }
  const std::optional<engine::GameProfile> stored = engine::find_game_profile(racer);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->groups, groups);
  EXPECT_EQ(active_game(), racer);
  ASSERT_TRUE(stop_game_boost(host_).ok());
}

// A preset is stored only for a listed game: at each read of the list during
// a removal (the one after its preset went among them), the save comes
// before the removal or waits for it and then finds the game gone.
TEST_F(GameCommandsTest, APresetSavedDuringTheGamesRemovalIsNotKept) {
  const std::string racer = add("Racer.exe");
  ASSERT_TRUE(activate_game(host_, racer).ok());
  {
    const testing::AtStateFileReads save(engine::StateFile::user_games,
                                         [&] { (void)set_game_profile(host_, racer, {"game_mode"}); });
    const Result<engine::GamesStatus> status = remove_game(host_, racer);
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_GE(save.runs(), 2u);
  }
  EXPECT_EQ(engine::find_game_profile(racer), std::nullopt);
  EXPECT_TRUE(set_game_profile(host_, racer, {"game_mode"}).value().games.empty());
  EXPECT_EQ(engine::find_game_profile(racer), std::nullopt);
  EXPECT_FALSE(active_game());
}

Status games_answer_status(const Result<engine::GamesStatus>& answer) {
  if (!answer) return Error{answer.error()};
  return {};
}

// A stop, reset or removal records its end in the book and the snapshot
// store before it puts anything back: when either cannot be saved it answers
// that file's error and the boost runs on, as every file says; once the file
// can be saved again the same command ends it all.
TEST_F(GameCommandsTest, AStopResetOrRemovalWhoseEndCannotBeRecordedAnswersTheErrorAndEndsNothing) {
  using tarvex::testing::HeldFile;
  const struct {
    const char* command;
    std::function<Status(engine::Host&, const std::string&)> run;
  } commands[] = {
      {"game_deactivate",
       [](engine::Host& host, const std::string&) { return games_answer_status(stop_game_boost(host)); }},
      {"game_profile_reset",
       [](engine::Host& host, const std::string& id) { return games_answer_status(games::reset_game_profile(host, id)); }},
      {"game_remove",
       [](engine::Host& host, const std::string& id) { return games_answer_status(remove_game(host, id)); }},
  };
  const engine::MachineState before = host_.state();
  for (const char* held_file : {"game-profiles.json", "tweaks-snapshot.json"}) {
    for (const auto& row : commands) {
      const std::string cell = std::string(row.command) + " with " + held_file + " held against saves";
      const std::string racer = add("Racer.exe");
      ASSERT_TRUE(set_game_profile(host_, racer, {"gpu", "network"}).ok()) << cell;
      ASSERT_TRUE(activate_game(host_, racer).ok()) << cell;
      const engine::MachineState during = host_.state();
      std::map<std::string, std::string> files;
      for (const char* name : {"game-profiles.json", "tweaks-snapshot.json", "user-games.json"}) {
        files[name] = contents(name);
      }
      Status answered;
      {
        const HeldFile held(file(held_file), HeldFile::Against::saves);
        answered = row.run(host_, racer);
      }
      ASSERT_FALSE(answered.ok()) << cell;
      EXPECT_NE(answered.error().find(std::string(held_file) + " could not be written: "), std::string::npos)
          << cell << ": " << answered.error();
      EXPECT_EQ(host_.state(), during) << cell << engine::state_difference(during, host_.state());
      for (const auto& [name, bytes] : files) EXPECT_EQ(contents(name), bytes) << cell << ": " << name;
      EXPECT_EQ(active_game(), racer) << cell;
      ASSERT_TRUE(active_game_rule_copy()) << cell;
      EXPECT_EQ(active_game_rule_copy()->game, racer) << cell;

      EXPECT_TRUE(row.run(host_, racer).ok()) << cell;
      (void)stop_game_boost(host_);
      EXPECT_FALSE(active_game()) << cell;
      EXPECT_EQ(testing::changes_left(before, host_.state()), "") << cell;
      (void)remove_game(host_, racer);
    }
  }
}

// Only what ends a boost puts groups back: the reset or removal of a game
// that is not boosted needs no snapshot store, and is refused by none that
// another program holds.
TEST_F(GameCommandsTest, AResetOrRemovalOfAGameNotBoostedGoesThroughWhileTheStoreIsHeld) {
  using tarvex::testing::HeldFile;
  const std::string racer = add("Racer.exe");
  const std::string builder = add("Builder.exe", "sandbox");
  ASSERT_TRUE(set_game_profile(host_, racer, {"gpu", "network"}).ok());
  ASSERT_TRUE(activate_game(host_, racer).ok());
  const engine::MachineState during = host_.state();
  const std::string store = contents("tweaks-snapshot.json");
  const struct {
    const char* command;
    std::function<Result<engine::GamesStatus>()> run;
  } commands[] = {
      {"game_profile_reset", [&] { return games::reset_game_profile(host_, builder); }},
      {"game_remove", [&] { return remove_game(host_, builder); }},
  };
  for (const auto& row : commands) {
    SCOPED_TRACE(row.command);
    ASSERT_TRUE(set_game_profile(host_, builder, {"game_mode"}).ok());
    Result<engine::GamesStatus> answer = Error{};
    {
      const HeldFile held(file("tweaks-snapshot.json"), HeldFile::Against::saves);
      answer = row.run();
    }
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(engine::find_game_profile(builder), std::nullopt);
    ASSERT_TRUE(answer->active);
    EXPECT_EQ(answer->active->game, racer);
    ASSERT_TRUE(active_game_rule_copy());
    EXPECT_EQ(active_game_rule_copy()->game, racer);
    EXPECT_EQ(host_.state(), during) << engine::state_difference(during, host_.state());
    EXPECT_EQ(contents("tweaks-snapshot.json"), store);
  }
  EXPECT_FALSE(engine::find_user_game(builder));
}

// A start records its groups in the snapshot store. One that cannot save
// the store is refused before anything changes, the running boost going on;
// one whose saves fail midway names, in the book and the answer, only the
// groups it applied, at whichever save fails.
TEST_F(GameCommandsTest, AStartTheStoreCannotRecordAnswersItsErrorOrNamesOnlyTheGroupsItApplied) {
  using tarvex::testing::HeldFile;
  const std::string racer = add("Racer.exe");
  const std::string builder = add("Builder.exe", "sandbox");
  ASSERT_TRUE(set_game_profile(host_, racer, {"gpu", "network"}).ok());
  ASSERT_TRUE(set_game_profile(host_, builder, {"game_mode", "gpu"}).ok());
  const engine::MachineState before = host_.state();
  ASSERT_TRUE(activate_game(host_, racer).ok());
  const engine::MachineState during = host_.state();
  const std::string book = contents("game-profiles.json");
  const std::string store = contents("tweaks-snapshot.json");
  Result<engine::GamesStatus> started = Error{};
  {
    const HeldFile held(file("tweaks-snapshot.json"), HeldFile::Against::saves);
    started = activate_game(host_, builder);
  }
  ASSERT_FALSE(started.ok());
  EXPECT_TRUE(started.error().starts_with(game_command_texts::boost_start_failed)) << started.error();
  EXPECT_NE(started.error().find("tweaks-snapshot.json could not be written: "), std::string::npos) << started.error();
  EXPECT_EQ(host_.state(), during) << engine::state_difference(during, host_.state());
  EXPECT_EQ(contents("game-profiles.json"), book);
  EXPECT_EQ(contents("tweaks-snapshot.json"), store);
  EXPECT_EQ(active_game(), racer);
  ASSERT_TRUE(stop_game_boost(host_).ok());

  std::size_t saves = 0;
  {
    const tarvex::testing::RefusedSaves counting({{engine::snapshot_path(), SIZE_MAX}});
    ASSERT_TRUE(activate_game(host_, builder).ok());
    saves = counting.saves(engine::snapshot_path());
  }
  ASSERT_TRUE(stop_game_boost(host_).ok());
  ASSERT_GT(saves, 1u);
  for (std::size_t from = 1; from <= saves + 1; ++from) {
    SCOPED_TRACE("tweaks-snapshot.json refused from its save " + std::to_string(from));
    {
      const tarvex::testing::RefusedSaves refused({{engine::snapshot_path(), from}});
      started = activate_game(host_, builder);
    }
    ASSERT_TRUE(started.ok()) << started.error();
    ASSERT_TRUE(started->active);
    EXPECT_EQ(started->active->game, builder);
    const engine::GroupSnapshot stored = engine::load_snapshots();
    for (const char* group : {"game_mode", "gpu"}) {
      const std::vector<std::string>& named = started->active->groups;
      EXPECT_EQ(std::find(named.begin(), named.end(), group) != named.end(),
                engine::group_snapshot(stored, group) != nullptr)
          << group;
    }
    EXPECT_EQ(engine::load_profile_book().active->groups, started->active->groups);
    ASSERT_TRUE(stop_game_boost(host_).ok());
    EXPECT_EQ(testing::changes_left(before, host_.state()), "");
  }
}

// The automatic mode switched off while its boost runs ends that boost: when
// the end cannot be recorded the switch answers why and stays on, and the
// boost runs on as the automatic one, as every file says; once the file can
// be saved again the same switch ends it all.
TEST_F(GameCommandsTest, AnAutoSwitchOffWhoseBoostEndCannotBeRecordedAnswersTheErrorAndEndsNothing) {
  using tarvex::testing::HeldFile;
  const engine::MachineState before = host_.state();
  for (const char* held_file : {"game-profiles.json", "tweaks-snapshot.json"}) {
    const std::string racer = add("Racer.exe");
    ASSERT_TRUE(set_game_profile(host_, racer, {"gpu", "network"}).ok()) << held_file;
    ASSERT_TRUE(set_auto_boost(host_, true).value()) << held_file;
    ASSERT_TRUE(activate_game(host_, racer).ok()) << held_file;
    set_auto_boost_game(racer);  // as the tick that started it
    const engine::MachineState during = host_.state();
    std::map<std::string, std::string> files;
    for (const char* name : {"game-profiles.json", "tweaks-snapshot.json", "auto.json"}) files[name] = contents(name);
    Result<bool> armed = false;
    {
      const HeldFile held(file(held_file), HeldFile::Against::saves);
      armed = set_auto_boost(host_, false);
    }
    ASSERT_FALSE(armed.ok()) << held_file;
    EXPECT_TRUE(armed.error().starts_with(std::string(held_file) + " could not be written: ")) << armed.error();
    EXPECT_EQ(host_.state(), during) << held_file << engine::state_difference(during, host_.state());
    for (const auto& [name, bytes] : files) EXPECT_EQ(contents(name), bytes) << held_file << ": " << name;
    EXPECT_EQ(active_game(), racer) << held_file;
    ASSERT_TRUE(active_game_rule_copy()) << held_file;
    EXPECT_EQ(active_game_rule_copy()->game, racer) << held_file;
    EXPECT_EQ(auto_boost_game_id(), racer) << held_file;

    EXPECT_FALSE(set_auto_boost(host_, false).value()) << held_file;
    EXPECT_FALSE(active_game()) << held_file;
    EXPECT_EQ(auto_boost_game_id(), std::nullopt) << held_file;
    EXPECT_EQ(testing::changes_left(before, host_.state()), "") << held_file;
    (void)remove_game(host_, racer);
  }
}

// The quit puts the preset's groups back but the book cannot record the end,
// broken by the quit's own end, after a stop the book could not record or
// alone. Once it can be written again, the next start records the end and
// puts nothing back on the machine.
TEST_F(GameCommandsTest, AnEndTheQuitCouldNotRecordIsRecordedByTheNextStart) {
  const std::string racer = add("Racer.exe");
  (void)set_game_profile(host_, racer, {"gpu", "network", "power"});
  const engine::MachineState before = host_.state();
  for (const bool stopped_first : {true, false}) {
    SCOPED_TRACE(stopped_first ? "a refused stop, then quit" : "quit alone");
    ASSERT_EQ(activate_game(host_, racer)->active->game, racer);

    if (stopped_first) {
      // A stop the book cannot record ends nothing: the quit ends it all.
      const tarvex::testing::HeldFile held(file("game-profiles.json"), tarvex::testing::HeldFile::Against::saves);
      ASSERT_FALSE(stop_game_boost(host_).ok());
    }
    tarvex::testing::BookBreakingHost breaking(host_);
    AppContext quitting{breaking, timer_, memory_, restore_points_, lighting_};
    quitting.clock = context_.clock;
    testing::quit_program(quitting);
    ASSERT_TRUE(breaking.broken());
    EXPECT_EQ(testing::changes_left(before, host_.state()), "");
    breaking.give_back();
    ASSERT_NE(contents("game-profiles.json").find("\"active\":{"), std::string::npos);

    engine::forget_profile_book_memory();
    reconcile_groups(context_);
    EXPECT_EQ(testing::changes_left(before, host_.state()), "");
    EXPECT_FALSE(build_games_status(host_, false)->active);
    EXPECT_NE(contents("game-profiles.json").find("\"active\":null"), std::string::npos);
  }
}

TEST_F(GameCommandsTest, AStartTheBookCannotRecordAnswersTheErrorAndLeavesNoBoost) {
  const std::string racer = add("Racer.exe");
  const std::string builder = add("Builder.exe", "sandbox");
  (void)set_game_profile(host_, racer, {"gpu", "network"});
  (void)set_game_profile(host_, builder, {"game_mode"});
  const engine::MachineState before = host_.state();
  ASSERT_TRUE(activate_game(host_, racer).ok());

  tarvex::testing::BookBreakingHost breaking(host_);
  const Result<engine::GamesStatus> started = activate_game(breaking, builder);
  ASSERT_FALSE(started.ok());
  EXPECT_TRUE(started.error().starts_with(game_command_texts::boost_start_failed)) << started.error();
  EXPECT_EQ(testing::changes_left(before, host_.state()), "");
  EXPECT_EQ(priority(), PriorityClass::Normal);
  EXPECT_FALSE(active_game_rule_copy());

  // Writable again, a stop records the end of the preset the file still names.
  std::filesystem::remove_all(engine::profile_book_path());
  put("game-profiles.json", breaking.held);
  EXPECT_FALSE(build_games_status(host_, false)->active);
  EXPECT_TRUE(stop_game_boost(host_).ok());
  EXPECT_NE(contents("game-profiles.json").find("\"active\":null"), std::string::npos);
}

// The racer boosted with a preset of gpu and network, added again when a row
// removed it.
void GameCommandsTest::boost_racer_preset() {
  if (!engine::find_user_game(racer_id())) add("Racer.exe");
  (void)set_game_profile(host_, racer_id(), {"gpu", "network"});
  ASSERT_TRUE(activate_game(host_, racer_id()).ok());
}

// The reset of the running game's preset, alone or by the game's removal.
struct ResetRow {
  const char* name;
  std::function<void(engine::Host&, const std::string&)> reset;
};
const ResetRow k_reset_rows[] = {
    {"game_profile_reset", [](engine::Host& host, const std::string& id) { (void)games::reset_game_profile(host, id); }},
    {"game_remove", [](engine::Host& host, const std::string& id) { (void)remove_game(host, id); }},
};

TEST_F(GameCommandsTest, AResetOfTheRunningPresetKeepsTheGroupsTheSwitchesHoldOn) {
  for (const ResetRow& row : k_reset_rows) {
    boost_racer_preset();
    ASSERT_TRUE(set_group(context_, engine::GroupId::gpu, true).empty()) << row.name;
    row.reset(host_, racer_id());
    EXPECT_FALSE(engine::load_profile_book().active) << row.name;
    EXPECT_TRUE(engine::group_snapshot(engine::load_snapshots(), "gpu")) << row.name;
    EXPECT_FALSE(engine::group_snapshot(engine::load_snapshots(), "network")) << row.name;
    ASSERT_TRUE(set_group(context_, engine::GroupId::gpu, false).empty()) << row.name;
  }
}

// Runs `during` once, when a reconciliation that read the switches and the
// active preset reverts the timer group: outside every lock but the switch
// lock, before it applies the groups it wants.
class ReconcilingTimer final : public engine::TimerResolutionApi {
 public:
  explicit ReconcilingTimer(engine::TimerResolutionApi& inner) : inner_(inner) {}
  std::function<void()> during;

  std::optional<std::int32_t> nt_set_timer_resolution(std::uint32_t desired_100ns, bool set) override {
    if (const std::function<void()> once = std::exchange(during, nullptr)) once();
    return inner_.nt_set_timer_resolution(desired_100ns, set);
  }

 private:
  engine::TimerResolutionApi& inner_;
};

TEST_F(GameCommandsTest, AResetWaitsForAReconciliationThatReadTheActivePreset) {
  for (const ResetRow& row : k_reset_rows) {
    boost_racer_preset();
    ReconcilingTimer reconciling(timer_);
    AppContext context(host_, reconciling, memory_, restore_points_, lighting_);
    std::promise<void> reset_done;
    std::future<void> reset_finished = reset_done.get_future();
    std::thread resetting;
    reconciling.during = [&] {
      resetting = std::thread([&] {
        row.reset(host_, racer_id());
        reset_done.set_value();
      });
      // A reset that does not wait for the switch lock lands here.
      (void)reset_finished.wait_for(std::chrono::milliseconds(300));
    };
    reconcile_groups(context);
    resetting.join();
    EXPECT_FALSE(engine::load_profile_book().active) << row.name;
    // No switch is on: neither group may stay applied once the preset is gone.
    EXPECT_FALSE(engine::group_snapshot(engine::load_snapshots(), "gpu")) << row.name;
    EXPECT_FALSE(engine::group_snapshot(engine::load_snapshots(), "network")) << row.name;
    (void)stop_game_boost(host_);
  }
}

// What the dashboard shows of each group against the machine: on exactly
// while the group's values are applied (a snapshot is stored, the timer
// requested), off otherwise.
std::string shown_otherwise(const DashboardStatus& status) {
  const engine::GroupSnapshot store = engine::load_snapshots();
  std::string otherwise;
  for (const DashboardGroup& row : status.groups) {
    if (row.id == "timer" || row.id == "islc") continue;
    const bool applied = engine::group_snapshot(store, row.id) != nullptr;
    if (row.on != applied) otherwise += row.id + (row.on ? " shown on, not applied\n" : " shown off, applied\n");
  }
  return otherwise;
}

const DashboardGroup& row_of(const DashboardStatus& status, engine::GroupId id) {
  return status.groups[static_cast<std::size_t>(id)];
}

TEST_F(GameCommandsTest, TheDashboardShowsTheGroupsOfTheRunningPresetAppliedByItsGame) {
  boost_racer_preset();
  const DashboardStatus status = build_dashboard_status(context_).value();
  EXPECT_EQ(shown_otherwise(status), "");
  const GroupPreset racer{racer_id(), "Racer"};
  const std::vector<engine::GroupId> boost_held = boost_held_groups();
  for (const engine::GroupId id : engine::k_all_groups) {
    // The adapter counts when the boost tuned one.
    const bool held = id == engine::GroupId::gpu || id == engine::GroupId::network ||
                      std::find(boost_held.begin(), boost_held.end(), id) != boost_held.end();
    EXPECT_EQ(row_of(status, id).preset, held ? std::optional(racer) : std::nullopt) << engine::group_id_text(id);
    EXPECT_EQ(row_of(status, id).on, held) << engine::group_id_text(id);
  }
  const json::Json groups = dashboard_status_json(status).at("groups");
  EXPECT_EQ(groups.at(static_cast<std::size_t>(engine::GroupId::gpu)).at("preset"),
            (json::Json{{"game", racer_id()}, {"name", "Racer"}}));
  EXPECT_TRUE(groups.at(static_cast<std::size_t>(engine::GroupId::timer)).at("preset").is_null());
  (void)stop_game_boost(host_);
}

// A switch-off on the dashboard takes the group out of the running preset:
// no reconciliation and no tick puts it back while the game runs, and a
// preset left holding nothing ends as a stop ends it.
TEST_F(GameCommandsTest, ADashboardSwitchOffWinsOverTheRunningPresetThroughAReconciliationAndTheTick) {
  const struct {
    const char* name;
    std::function<Result<DashboardStatus>(AppContext&)> switch_off;
    std::vector<std::string> still_held;
  } rows[] = {
      {"the gpu group switched off", [](AppContext& c) { return group_set(c, "gpu", false); }, {"network"}},
      {"both of its groups switched off, one after the other",
       [](AppContext& c) {
         (void)group_set(c, "gpu", false);
         return group_set(c, "network", false);
       },
       {}},
      {"the boost switched off", [](AppContext& c) { return boost_set(c, false); }, {}},
  };
  add("Racer.exe");
  const engine::MachineState before = host_.state();
  for (const auto& row : rows) {
    ASSERT_TRUE(set_auto_boost(host_, true).value()) << row.name;
    boost_racer_preset();
    const Result<DashboardStatus> answered = row.switch_off(context_);
    ASSERT_TRUE(answered.ok()) << row.name << ": " << answered.error();
    EXPECT_EQ(shown_otherwise(*answered), "") << row.name;
    reconcile_groups(context_);
    auto_boost_tick(live_auto_boost_world(host_));
    reconcile_groups(context_);

    const DashboardStatus shown = build_dashboard_status(context_).value();
    EXPECT_EQ(shown_otherwise(shown), "") << row.name;
    EXPECT_FALSE(row_of(shown, engine::GroupId::gpu).on) << row.name;
    EXPECT_FALSE(engine::group_snapshot(engine::load_snapshots(), "gpu")) << row.name;
    const engine::GamesStatus games = build_games_status(host_, false).value();
    if (row.still_held.empty()) {
      EXPECT_FALSE(games.active) << row.name;
      EXPECT_EQ(active_game_rule_copy(), std::nullopt) << row.name;
      EXPECT_EQ(testing::changes_left(before, host_.state()), "") << row.name;
    } else {
      ASSERT_TRUE(games.active) << row.name;
      EXPECT_EQ(games.active->groups, row.still_held) << row.name;
      EXPECT_EQ(priority(), PriorityClass::High) << row.name;
    }
    // The stored preset stays as the user set it.
    EXPECT_EQ(engine::find_game_profile(racer_id())->groups, (std::vector<std::string>{"network", "gpu"})) << row.name;

    // Until the user switches it on again.
    EXPECT_TRUE(row_of(group_set(context_, "gpu", true).value(), engine::GroupId::gpu).on) << row.name;
    EXPECT_TRUE(engine::group_snapshot(engine::load_snapshots(), "gpu")) << row.name;
    (void)boost_set(context_, false);
    (void)stop_game_boost(host_);
    (void)set_auto_boost(host_, false);
  }
}

// A switch-off the book cannot record leaves the group the preset's, applied,
// and answers it as failed with its flag as it was.
TEST_F(GameCommandsTest, ASwitchOffTheBookCannotRecordLeavesThePresetsGroupAppliedAndAnswersItFailed) {
  using tarvex::testing::HeldFile;
  boost_racer_preset();
  const std::string book = contents("game-profiles.json");
  const engine::MachineState machine = host_.state();
  Result<DashboardStatus> answered = Error{};
  {
    const HeldFile held(file("game-profiles.json"), HeldFile::Against::saves);
    answered = group_set(context_, "gpu", false);
  }
  ASSERT_TRUE(answered.ok()) << answered.error();
  EXPECT_TRUE(row_of(*answered, engine::GroupId::gpu).locked);
  EXPECT_FALSE(load_group_prefs()[engine::GroupId::gpu]);
  EXPECT_EQ(contents("game-profiles.json"), book);
  EXPECT_EQ(host_.state(), machine) << engine::state_difference(machine, host_.state());
  EXPECT_EQ(shown_otherwise(build_dashboard_status(context_).value()), "");
  (void)stop_game_boost(host_);
}

// The book takes the group out before the revert; a revert the store then
// cannot record leaves the group applied, and it goes back to the preset.
TEST_F(GameCommandsTest, ASwitchOffWhoseRevertTheStoreCannotRecordLeavesTheGroupThePresets) {
  boost_racer_preset();
  const std::vector<std::string> groups = engine::load_profile_book().active->groups;
  ASSERT_EQ(groups, (std::vector<std::string>{"network", "gpu"}));
  const engine::MachineState machine = host_.state();
  Result<DashboardStatus> answered = Error{};
  {
    // Its first save is the one before anything changes; the second records the revert.
    const tarvex::testing::RefusedSaves refused({{engine::snapshot_path(), 2}});
    answered = group_set(context_, "gpu", false);
  }
  ASSERT_TRUE(answered.ok()) << answered.error();
  EXPECT_TRUE(row_of(*answered, engine::GroupId::gpu).locked);
  EXPECT_EQ(host_.state(), machine) << engine::state_difference(machine, host_.state());
  EXPECT_EQ(engine::load_profile_book().active->groups, groups);
  EXPECT_EQ(shown_otherwise(build_dashboard_status(context_).value()), "");
  (void)stop_game_boost(host_);
  EXPECT_FALSE(engine::group_snapshot(engine::load_snapshots(), "gpu"));
}

// A tweak switched in a group the preset holds changes the machine as the
// row shows it, and the group stays the preset's.
TEST_F(GameCommandsTest, ATweakOfAGroupThePresetHoldsIsAppliedAsItsSwitchShows) {
  boost_racer_preset();
  const std::vector<engine::RegTweak> items = engine::gathered_items("gpu");
  ASSERT_FALSE(items.empty());
  const engine::RegTweak& item = items.front();
  const std::string key = engine::tweak_key(item.hive, item.path, item.name);
  ASSERT_EQ(host_.reg_read(item.hive, item.path, item.name), item.value);
  ASSERT_TRUE(tweak_set(context_, "gpu", key, false).ok());
  EXPECT_NE(host_.reg_read(item.hive, item.path, item.name), item.value);
  ASSERT_TRUE(tweak_set(context_, "gpu", key, true).ok());
  EXPECT_EQ(host_.reg_read(item.hive, item.path, item.name), item.value);
  EXPECT_EQ(engine::load_profile_book().active->groups, (std::vector<std::string>{"network", "gpu"}));
  (void)stop_game_boost(host_);
  EXPECT_FALSE(engine::group_snapshot(engine::load_snapshots(), "gpu"));
}

// A preset's start applies its groups as their switches show them: a tweak
// the user switched off stays as the user had it.
TEST_F(GameCommandsTest, APresetStartLeavesTheTweaksTheUserSwitchedOffAsTheyWere) {
  const std::vector<engine::RegTweak> items = engine::gathered_items("gpu");
  ASSERT_FALSE(items.empty());
  const engine::RegTweak& item = items.front();
  const std::string key = engine::tweak_key(item.hive, item.path, item.name);
  const auto users = host_.reg_read(item.hive, item.path, item.name);
  ASSERT_NE(users, item.value);
  ASSERT_TRUE(tweak_set(context_, "gpu", key, false).ok());
  boost_racer_preset();
  EXPECT_EQ(host_.reg_read(item.hive, item.path, item.name), users);
  ASSERT_TRUE(tweak_set(context_, "gpu", key, true).ok());
  EXPECT_EQ(host_.reg_read(item.hive, item.path, item.name), item.value);
  (void)stop_game_boost(host_);
  EXPECT_EQ(host_.reg_read(item.hive, item.path, item.name), users);
}

// A stop the user makes holds while the game runs in the process it ran in:
// the tick boosts the game again only in a later process, or once the user
// started and stopped it by hand in that one, never.
TEST_F(GameCommandsTest, AStopTheUserMakesHoldsAgainstTheTickWhileTheGameRunsInTheSameProcess) {
  const std::string racer = add("Racer.exe");
  ASSERT_TRUE(set_auto_boost(host_, true).value());
  const auto tick = [this] { auto_boost_tick(live_auto_boost_world(host_)); };
  const auto run_racer = [this](std::uint32_t pid, std::uint64_t created) {
    host_.remove_process(k_game_pid);
    host_.remove_process(k_game_pid + 1);
    engine::SimProcess process;
    process.pid = pid;
    process.exe = "Racer.exe";
    process.user = true;
    process.image = path_to_utf8(exe("Racer.exe"));
    process.created = created;
    host_.add_process(process);
  };
  const struct {
    const char* name;
    std::function<void()> step;
    std::optional<std::string> active;
  } story[] = {
      {"the tick boosts the running game", tick, racer},
      {"the user stops it", [this] { ASSERT_TRUE(stop_game_boost(host_).ok()); }, std::nullopt},
      {"the next ticks leave it stopped", [&] { tick(); tick(); }, std::nullopt},
      {"the game exits", [&] { host_.remove_process(k_game_pid); tick(); }, std::nullopt},
      {"it runs again in a new process", [&] { run_racer(k_game_pid + 1, 133790130000000000ull); tick(); }, racer},
      {"the user stops it again", [&] { ASSERT_TRUE(stop_game_boost(host_).ok()); tick(); }, std::nullopt},
      {"the id is reused by a later process", [&] { run_racer(k_game_pid + 1, 133790140000000000ull); tick(); }, racer},
      {"the user stops it, then starts it by hand",
       [&] {
         ASSERT_TRUE(stop_game_boost(host_).ok());
         ASSERT_TRUE(activate_game(host_, racer).ok());
         tick();
       },
       racer},
      {"and stops that one", [&] { ASSERT_TRUE(stop_game_boost(host_).ok()); tick(); }, std::nullopt},
  };
  for (const auto& step : story) {
    step.step();
    EXPECT_EQ(active_game(), step.active) << step.name;
  }
  (void)set_auto_boost(host_, false);
}

}  // namespace
}  // namespace tarvex::app::games
