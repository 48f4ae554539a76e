/*
 * Plays the tick against an in-memory machine and checks which boosts it starts and ends.
 * FakeWorld supplies the callbacks and logs reads and boost calls; its start and end change both
 * its active game and the process-wide automatic game. A story is a list of steps, each of which
 * alters the world, runs one tick and compares the boost calls and both games. As the automatic
 * game is global, the fixture and the story loop clear it. The remaining tests cover candidate
 * order, name matching and which reads a tick makes.
 */
#include "apps/desktop/src/games/auto_boost.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/common/utf8.hpp"

namespace tarvex::app::games {
namespace {

// The exe is a whole path as detection would give it, or nothing for a game whose executable is
// not known.
engine::DetectedGame detected(std::string id, std::optional<std::string> exe) {
  engine::DetectedGame game;
  game.id = std::move(id);
  game.name = game.id;
  game.exe = std::move(exe);
  return game;
}

// The tick goes by id and exe alone, so the name and genre are the same for each user game.
engine::UserGame user(std::string id, std::string exe) {
  return engine::UserGame{std::move(id), "user game", std::move(exe), engine::Genre::other};
}

TEST(ExeCandidates, DetectedGamesWithAUsableExecutableThenUserGamesInFileOrder) {
  const std::vector<engine::DetectedGame> games = {
      detected("steam:1", "C:\\Games\\Apex\\r5apex.exe"), detected("steam:2", std::nullopt),
      detected("epic:x", "C:\\Games\\readme.txt"), detected("local:y", "D:/Games/Game.EXE/")};
  const std::vector<engine::UserGame> users = {user("user:1", "C:\\x\\notes.txt"), user("user:2", "E:\\u\\U.exe")};
  // The game without a path and the one ending in .txt drop out. Game.EXE keeps its case, and the
  // slash after it does no harm.
  EXPECT_EQ(exe_candidates(games), (std::vector<ExeCandidate>{{"steam:1", "r5apex.exe"}, {"local:y", "Game.EXE"}}));
  EXPECT_EQ(tick_candidates(games, users), (std::vector<ExeCandidate>{
                                                {"steam:1", "r5apex.exe"}, {"local:y", "Game.EXE"}, {"user:2", "U.exe"}}));
}

TEST(ExeCandidates, TheFirstCandidateOfAnExecutableNameMatchesIgnoringAsciiCaseOnly) {
  // The first two differ only in case, so a lookup of game.exe must answer a, the earlier one,
  // although b matches it exactly.
  const std::vector<ExeCandidate> candidates = {{"a", "Game.exe"}, {"b", "game.exe"}, {"c", "Ärger.exe"}};
  struct Row {
    std::string exe;
    std::optional<std::string> id;
  };
  // A missing letter or a trailing space is no match. Only ASCII letters fold: ärger.exe finds
  // nothing, while Ärger.EXE finds c because just the extension differs in case.
  const Row rows[] = {{"GAME.EXE", "a"}, {"game.exe", "a"}, {"game.ex", std::nullopt},
                      {"game.exe ", std::nullopt}, {"ärger.exe", std::nullopt}, {"Ärger.EXE", "c"}};
  for (const Row& row : rows) {
    const std::optional<ExeCandidate> found = find_candidate_by_exe(candidates, row.exe);
    EXPECT_EQ(found ? std::optional<std::string>(found->id) : std::nullopt, row.id) << row.exe;
  }
}

// A machine for the tick: an auto.json switch, a profile book's active game
// that the boost start and stop change, the games and a process list. As the
// program's world does, a start records the automatic game and a stop clears
// it.
struct FakeWorld {
  // The read error of a state file the tick decides by: the lists then read
  // as empty, as the loads do.
  std::optional<std::string> unreadable;
  bool armed = true;
  // Carries over from tick to tick: changed by the start and end callbacks and by steps that play
  // the user.
  std::optional<std::string> active;
  std::vector<engine::DetectedGame> detected;
  std::vector<engine::UserGame> users;
  std::vector<std::string> running;   // executable names of the running processes
  std::set<std::string> refused;      // games whose boost does not start
  std::set<std::string> stopped;      // games whose stop by the user holds
  std::vector<std::string> calls;     // reads and boost calls, in order

  // The callbacks capture this, so the result must not outlive the FakeWorld or be used for a copy
  // of it. tick() builds a new one each time, which is why a story can run on a copy of the
  // fixture's world.
  AutoBoostWorld world() {
    AutoBoostWorld w;
    // Leaves no entry in calls, and neither does stop_holds, so the expected call lists do not
    // name them.
    w.readable = [this]() -> Status {
      if (unreadable) return Error{*unreadable};
      return {};
    };
    w.armed = [this] { calls.push_back("armed"); return armed; };
    w.active_game = [this] {
      calls.push_back("active");
      return unreadable ? std::nullopt : active;
    };
    // Stays filled while unreadable is set, unlike the active game and the user games.
    w.detected_games = [this] { calls.push_back("detected"); return detected; };
    w.user_games = [this] {
      calls.push_back("users");
      // With user:u boosted, an empty list here would look as if that game had ended; the story
      // about unreadable files shows that the tick does not fall for it.
      return unreadable ? std::vector<engine::UserGame>{} : users;
    };
    w.running_exe = [this](const std::vector<std::string>& names) -> std::optional<std::string> {
      calls.push_back("processes");
      // Names go in the outer loop so that candidate order decides and not process order: with
      // b.exe and a.exe running and a.exe named first, the answer is a.exe. It is the candidate's
      // spelling that is returned.
      for (const std::string& name : names) {
        for (const std::string& process : running) {
          if (iequals_ascii(process, name)) return name;
        }
      }
      return std::nullopt;
    };
    w.stop_holds = [this](const ExeCandidate& candidate) { return stopped.contains(candidate.id); };
    w.start_boost = [this](const std::string& id) -> std::optional<std::string> {
      calls.push_back("start " + id);
      // A refused start is logged but changes neither game, so the next tick finds the same
      // situation and tries again.
      if (refused.count(id) != 0) return std::nullopt;
      active = id;
      set_auto_boost_game(id);
      return id;
    };
    // Clears the active game without asking whose it is, so an end call at the wrong moment shows
    // up as a lost boost in the story's next comparison.
    w.end_boost = [this] {
      calls.push_back("end");
      active.reset();
      set_auto_boost_game(std::nullopt);
    };
    return w;
  }

  // The boost calls of one tick.
  std::vector<std::string> tick() {
    // After a tick, calls holds the entries of that tick only.
    calls.clear();
    auto_boost_tick(world());
    std::vector<std::string> boosts;
    for (const std::string& call : calls) {
      // Reads are left out, so stories do not depend on how often or in what order the tick reads.
      if (call.starts_with("start ") || call == "end") boosts.push_back(call);
    }
    return boosts;
  }
};

class AutoBoostTick : public ::testing::Test {
 protected:
  // The automatic game outlives a single test, so it is cleared on the way in and again on the way
  // out.
  AutoBoostTick() {
    set_auto_boost_game(std::nullopt);
    world_.detected = {detected("steam:a", "C:\\Games\\A\\a.exe"), detected("steam:b", "C:\\Games\\B\\b.exe")};
    // U.EXE is in capitals because a story runs it as u.exe. The second game shares a.exe with
    // steam:a, which lets the stories show that the detected game wins.
    world_.users = {user("user:u", "C:\\Mine\\U.EXE"), user("user:dup", "D:\\Other\\a.exe")};
  }
  ~AutoBoostTick() override { set_auto_boost_game(std::nullopt); }

  FakeWorld world_;
};

using Calls = std::vector<std::string>;
using Id = std::optional<std::string>;

// One tick of a story: what changes before it (processes, the user's own
// actions), the boost calls it makes, and the active and automatic games after.
struct Step {
  const char* what;
  // Null when nothing changes and the tick simply comes round again.
  std::function<void(FakeWorld&)> before;
  Calls calls;
  // This and the automatic game differ when the active boost is not one the tick started.
  Id active;
  Id automatic;
};

// Steps build on one another, as the world and the automatic game carry over, so one wrong step
// can make later ones fail too. The checks do not stop the story.
void run_story(FakeWorld& world, const char* story, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (step.before) step.before(world);
    EXPECT_EQ(world.tick(), step.calls) << story << ": " << step.what;
    EXPECT_EQ(world.active, step.active) << story << ": " << step.what;
    EXPECT_EQ(auto_boost_game_id(), step.automatic) << story << ": " << step.what;
  }
}

// Replaces the whole process list. The names are captured by value because the step runs long
// after this call has returned.
auto run(std::vector<std::string> names) {
  return [names](FakeWorld& w) { w.running = names; };
}

// The user's own activation: a preset becomes active and the automatic game
// is cleared, as the activate command does.
auto activate_by_hand(std::string id) {
  return [id](FakeWorld& w) {
    w.active = id;
    set_auto_boost_game(std::nullopt);
  };
}

TEST_F(AutoBoostTick, FollowsTheRunningGamesAndEndsOnlyTheBoostItStarted) {
  struct Story {
    const char* name;
    std::vector<Step> steps;
  };
  // In each step the last three values are the expected boost calls, the active game and the
  // automatic game; empty braces stand for no call or no game. In the story of a boost started by
  // hand the automatic game stays empty, so the tick neither replaces the boost when B runs nor
  // ends it when nothing does.
  const Story stories[] = {
      {"a game starts and exits",
       {{"nothing runs", run({"explorer.exe"}), {}, {}, {}},
        {"A starts", run({"explorer.exe", "A.EXE"}), {"start steam:a"}, "steam:a", "steam:a"},
        {"A still runs", nullptr, {}, "steam:a", "steam:a"},
        {"A exits", run({"explorer.exe"}), {"end"}, {}, {}},
        {"the next tick", nullptr, {}, {}, {}}}},
      {"A exits while B runs",
       {{"both run: the first candidate wins", run({"b.exe", "a.exe"}), {"start steam:a"}, "steam:a", "steam:a"},
        {"A exits", run({"b.exe"}), {"start steam:b"}, "steam:b", "steam:b"},
        {"B exits", run({}), {"end"}, {}, {}}}},
      {"a boost started by hand",
       {{"the user boosts A, B runs", [](FakeWorld& w) { activate_by_hand("steam:a")(w); run({"b.exe"})(w); }, {},
         "steam:a", {}},
        {"B exits", run({}), {}, "steam:a", {}},
        {"A runs", run({"a.exe"}), {}, "steam:a", {}}}},
      {"the user boosts another game while the automatic one runs",
       {{"A starts", run({"a.exe"}), {"start steam:a"}, "steam:a", "steam:a"},
        {"the user boosts B", activate_by_hand("steam:b"), {}, "steam:b", {}},
        {"A exits", run({}), {}, "steam:b", {}}}},
      {"the user stops the automatic boost while the game runs",
       {{"A starts", run({"a.exe"}), {"start steam:a"}, "steam:a", "steam:a"},
        {"the user presses stop",
         [](FakeWorld& w) {
           // Both games are cleared and the stop is held for steam:a alone. Since user:dup has the
           // same a.exe, it must drop out with it, or the tick would answer the stop by boosting
           // that one. While the stop holds, a.exe does not count as a running game, so B's exit
           // ends the boost.
           set_auto_boost_game(std::nullopt);
           w.active.reset();
           w.stopped.insert("steam:a");
         },
         {}, {}, {}},
        {"B runs beside it", run({"a.exe", "b.exe"}), {"start steam:b"}, "steam:b", "steam:b"},
        {"B exits", run({"a.exe"}), {"end"}, {}, {}},
        {"A's process has ended and another runs", [](FakeWorld& w) { w.stopped.clear(); }, {"start steam:a"},
         "steam:a", "steam:a"}}},
      {"another game becomes active under an automatic boost",
       {{"A starts", run({"a.exe"}), {"start steam:a"}, "steam:a", "steam:a"},
        {"a preset for B is recorded, the automatic game still A", [](FakeWorld& w) { w.active = "steam:b"; },
         {"start steam:a"}, "steam:a", "steam:a"}}},
      {"a start that fails is tried again",
       {{"A starts but its boost fails", [](FakeWorld& w) { w.refused = {"steam:a"}; run({"a.exe"})(w); },
         {"start steam:a"}, {}, {}},
        {"still failing", nullptr, {"start steam:a"}, {}, {}},
        {"now it starts", [](FakeWorld& w) { w.refused.clear(); }, {"start steam:a"}, "steam:a", "steam:a"}}},
      {"a preset left active from before the restart",
       {{"A runs", [](FakeWorld& w) { w.active = "steam:a"; run({"a.exe"})(w); }, {}, "steam:a", {}},
        {"B runs", run({"b.exe"}), {}, "steam:a", {}},
        {"nothing runs", run({}), {}, "steam:a", {}}}},
      {"user games come after detected ones",
       {{"the user game runs, its name in another case", run({"u.exe"}), {"start user:u"}, "user:u", "user:u"},
        {"a detected and a user game share a.exe", run({"a.exe"}), {"start steam:a"}, "steam:a", "steam:a"}}},
      {"disarmed",
       {{"A starts", run({"a.exe"}), {"start steam:a"}, "steam:a", "steam:a"},
        {"auto.json unreadable, A exits", [](FakeWorld& w) { w.armed = false; run({})(w); }, {}, "steam:a",
         "steam:a"},
        {"armed again", [](FakeWorld& w) { w.armed = true; }, {"end"}, {}, {}}}},
      {"a state file that cannot be read",
       {{"the user game starts", run({"u.exe"}), {"start user:u"}, "user:u", "user:u"},
        {"user-games.json cannot be read", [](FakeWorld& w) { w.unreadable = "user-games.json could not be read"; },
         {}, "user:u", "user:u"},
        {"it can again", [](FakeWorld& w) { w.unreadable.reset(); }, {}, "user:u", "user:u"},
        {"U exits while the book cannot be read",
         [](FakeWorld& w) {
           // The game is gone, but the tick may not act on it yet: the boost stays until the file
           // can be read again, and the next step expects the end.
           w.unreadable = "game-profiles.json could not be read";
           run({})(w);
         },
         {}, "user:u", "user:u"},
        {"it can again", [](FakeWorld& w) { w.unreadable.reset(); }, {"end"}, {}, {}}}},
  };
  // Each story gets its own copy of the fixture's world and no automatic game, so what one changes
  // does not reach the next.
  for (const Story& story : stories) {
    set_auto_boost_game(std::nullopt);
    FakeWorld world = world_;
    run_story(world, story.name, story.steps);
  }
}

TEST_F(AutoBoostTick, ReadsNothingElseWhenDisarmedAndAsksForNoProcessesWithoutCandidates) {
  world_.armed = false;
  world_.running = {"a.exe"};
  world_.tick();
  // A disarmed tick must not get as far as the games or the processes, although a.exe is running.
  EXPECT_EQ(world_.calls, Calls{"armed"});

  world_.armed = true;
  // A detected game without a path gives no candidate, and with the user games gone the list is
  // empty.
  world_.detected = {detected("steam:n", std::nullopt)};
  world_.users.clear();
  world_.tick();
  // No entry for processes: the tick returns before it would ask for them.
  EXPECT_EQ(world_.calls, (Calls{"armed", "active", "detected", "users"}));

  // The same early return still has to end a boost of the tick's own once the candidates have
  // gone, and the automatic game is cleared with it.
  set_auto_boost_game("steam:a");
  world_.active = "steam:a";
  EXPECT_EQ(world_.tick(), Calls{"end"});
  EXPECT_EQ(auto_boost_game_id(), std::nullopt);
}

}  // namespace
}  // namespace tarvex::app::games
