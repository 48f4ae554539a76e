/*
 * Checks that the start-with-Windows registration and startup.json keep agreeing through failures,
 * a first start and overlapping switches. The component is a double in memory that can refuse a
 * call or call back into the test, while the file is a real one under a temporary APPDATA. The
 * tests call the functions on the double directly, except the last, which goes through an
 * application that owns one.
 */
#include "apps/desktop/src/startup/autostart_state.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/test_support/second_command.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::shell {
AssetTable test_site_assets();
}

namespace tarvex::app {
namespace {

using tarvex::testing::read_file;
using tarvex::testing::ScopedEnv;
using tarvex::testing::TempDir;
using tarvex::testing::write_file;

// A logon list in memory whose every operation can be made to fail.
class SimAutostart final : public shell::Autostart {
 public:
  Status enable() override {
    ++calls;
    if (enable_fails) return Error{"enable refused"};
    registered = true;
    // Emptied before it is called, so a switch started from the callback cannot set it off again.
    // At this moment switch_and_store still holds its lock and has not yet saved startup.json,
    // which is the gap the overlap tests aim at.
    if (const std::function<void()> once = std::exchange(after_enable, nullptr)) once();
    if (after_call) after_call();
    return {};
  }
  Status disable() override {
    ++calls;
    if (disable_fails) return Error{"disable refused"};
    registered = false;
    if (after_call) after_call();
    return {};
  }
  Result<bool> is_enabled() override {
    if (query_fails) return Error{"query refused"};
    // Read before the callback runs, so a switch made by the callback leaves this answer out of
    // date, as a real overlap could.
    const bool answer = registered;
    if (after_call) after_call();
    return answer;
  }

  // Two switches at once may reach it from two threads.
  std::atomic<bool> registered = false;
  std::function<void()> after_enable;  // run once, after the next enable
  std::function<void()> after_call;    // run after each call that succeeds
  bool enable_fails = false;
  bool disable_fails = false;
  bool query_fails = false;
  // Counts enable and disable, refused ones included, but not is_enabled; 0 therefore means that
  // no switch was even tried.
  int calls = 0;
};

class AutostartState : public ::testing::Test {
 protected:
  // Spelled out instead of taken from startup_path(), so a change of the file's place makes the
  // tests fail.
  std::filesystem::path startup_file() const { return dir_.path() / "Tarvex" / "startup.json"; }
  void put_startup(std::string_view bytes) const {
    std::filesystem::create_directories(startup_file().parent_path());
    write_file(startup_file(), bytes);
  }
  std::optional<std::string> stored() const {
    if (!std::filesystem::exists(startup_file())) return std::nullopt;
    return read_file(startup_file());
  }

  // Must stand before appdata_, which takes its path when it is built.
  TempDir dir_;
  ScopedEnv appdata_{"APPDATA", path_to_utf8(dir_.path())};
  SimAutostart component_;
};

TEST_F(AutostartState, AnswersTheComponentAndFallsBackToTheStoredFlag) {
  struct Row {
    std::optional<bool> component;  // nothing: is_enabled fails
    std::optional<std::string> file;
    bool expected;
  };
  // In the first four rows the component answers and the file has no say. In the others the query
  // fails and only a well-formed object with the boolean true counts as on; a quoted "true", a
  // byte order mark, broken JSON and a missing file all read as off.
  const Row rows[] = {
      {true, std::nullopt, true},
      {true, R"({"autostart":false})", true},
      {false, R"({"autostart":true})", false},  // the entry was removed outside the program
      {false, std::nullopt, false},
      {std::nullopt, R"({"autostart":true})", true},
      {std::nullopt, R"({"autostart":false})", false},
      {std::nullopt, std::nullopt, false},
      {std::nullopt, "{not json", false},
      {std::nullopt, R"({"autostart":"true"})", false},
      {std::nullopt, "\xEF\xBB\xBF{\"autostart\":true}", false},
      {std::nullopt, "{}", false},
  };
  for (const Row& row : rows) {
    // The file of the row before must go, or a row without a file would read it.
    std::filesystem::remove(startup_file());
    if (row.file) put_startup(*row.file);
    component_.query_fails = !row.component.has_value();
    component_.registered = row.component.value_or(false);
    EXPECT_EQ(autostart_state(component_), row.expected)
        << "component " << (row.component ? (*row.component ? "true" : "false") : "fails") << ", file "
        << row.file.value_or("missing");
  }
}

TEST_F(AutostartState, StoresTheFlagOnlyAfterTheComponentSucceeded) {
  EXPECT_TRUE(set_autostart(component_, true));
  EXPECT_TRUE(component_.registered);
  EXPECT_EQ(stored(), R"({"autostart":true})");

  EXPECT_TRUE(set_autostart(component_, false));
  EXPECT_FALSE(component_.registered);
  EXPECT_EQ(stored(), R"({"autostart":false})");

  // A refused switch returns before the save, so the file keeps the false stored above.
  component_.enable_fails = true;
  EXPECT_FALSE(set_autostart(component_, true));
  EXPECT_EQ(stored(), R"({"autostart":false})");

  // The same for a refused disable, with the file and the registration both set to on beforehand.
  put_startup(R"({"autostart":true})");
  component_.registered = true;
  component_.disable_fails = true;
  EXPECT_FALSE(set_autostart(component_, false));
  EXPECT_EQ(stored(), R"({"autostart":true})");
}

// A switch-off right after a switch-on registered: one of them is wholly
// first, so the registration and startup.json end saying the same.
TEST_F(AutostartState, TwoSwitchesAtOnceLeaveTheRegistrationAndTheFileAgreeing) {
  {
    testing::SecondCommand off([this] { (void)autostart_set(component_, false); });
    // Fires inside enable, while the first switch holds the lock and has not saved. The switch-off
    // can only take its turn after that save, so it comes second and both places end as off.
    component_.after_enable = [&off] { off.run_now(); };
    ASSERT_TRUE(autostart_set(component_, true).ok());
  }
  EXPECT_EQ(stored(), R"({"autostart":false})");
  EXPECT_FALSE(component_.registered);
}

// The same at each step of a switch in turn, after each call of the
// component and at each ask for startup.json, each way: whichever switch is
// wholly first, the registration and the file end saying the same.
TEST_F(AutostartState, ASwitchAtEachStepOfAnotherLeavesTheRegistrationAndTheFileAgreeing) {
  const auto file_of = [](bool on) { return on ? R"({"autostart":true})" : R"({"autostart":false})"; };
  for (const bool on : {true, false}) {
    // The number of steps is not written down anywhere: the loop ends with the first turn that
    // counts fewer steps than asked for, since the second switch was then never started. If a
    // switch had 5 steps, turns 1 to 5 would interrupt it and turn 6 would end the loop.
    for (std::size_t step = 1;; ++step) {
      SCOPED_TRACE(std::string(on ? "on" : "off") + " at step " + std::to_string(step));
      // The registration and the file start out agreeing on the opposite state, so the switch
      // under test has something to change.
      component_.registered = !on;
      put_startup(file_of(!on));
      const std::thread::id first = std::this_thread::get_id();
      std::size_t steps = 0;
      {
        testing::SecondCommand other([this, on] { (void)autostart_set(component_, !on); });
        const auto at_step = [&first, &steps, step, &other] {
          // The thread check comes first, so the second switch neither reads nor moves the
          // counter, and its own calls cannot start it again.
          if (std::this_thread::get_id() == first && ++steps == step) other.run_now();
        };
        component_.after_call = at_step;
        // Adds each ask for the path of startup.json to the steps, beside the component's calls;
        // other state files do not count.
        engine::set_state_file_path_hook([at_step](engine::StateFile file) {
          if (file == engine::StateFile::startup) at_step();
        });
        EXPECT_TRUE(autostart_set(component_, on).ok());
        // The hook outlives this block unless it is taken out, and it refers to other, which ends
        // with the block.
        engine::set_state_file_path_hook({});
      }
      // This copy refers to other as well, which is gone by now.
      component_.after_call = nullptr;
      // Either switch may come last, so the file is compared with whatever the registration ended
      // as, not with a fixed state.
      EXPECT_EQ(stored(), file_of(component_.registered));
      if (steps < step) break;
    }
  }
}

TEST_F(AutostartState, ASwitchThatCannotBeStoredStillCounts) {
  // A folder where the file should be makes every save fail.
  std::filesystem::create_directories(startup_file());
  // set_autostart answers for the component alone, so the failed save does not turn this into
  // false. autostart_set would answer the error and switch back.
  EXPECT_TRUE(set_autostart(component_, true));
  EXPECT_TRUE(component_.registered);
  EXPECT_TRUE(autostart_state(component_));
}

TEST_F(AutostartState, TheFirstStartSwitchesOffOnce) {
  // An entry may exist before the first start; sync_autostart_default looks only at the file, so
  // it is switched off all the same.
  component_.registered = true;
  sync_autostart_default(component_);
  EXPECT_FALSE(component_.registered);
  EXPECT_EQ(stored(), R"({"autostart":false})");

  // Later starts leave the user's choice alone.
  component_.registered = true;
  sync_autostart_default(component_);
  EXPECT_TRUE(component_.registered);
}

TEST_F(AutostartState, TheFirstStartTriesAgainWhenSwitchingOffFailed) {
  component_.registered = true;
  component_.disable_fails = true;
  sync_autostart_default(component_);
  // The refused disable stored nothing, and the absence of the file is what makes the next start
  // try again.
  EXPECT_EQ(stored(), std::nullopt);
  component_.query_fails = true;
  // With the query failing too, the answer comes from the missing file and is off, although the
  // entry is still registered.
  EXPECT_FALSE(autostart_state(component_));

  component_.disable_fails = false;
  sync_autostart_default(component_);
  EXPECT_FALSE(component_.registered);
  EXPECT_EQ(stored(), R"({"autostart":false})");
}

TEST_F(AutostartState, AnExistingFileLeavesTheRegistrationAloneWhateverItHolds) {
  // Not even an empty file counts as a first start, and its bytes must stay as they are.
  for (const char* bytes : {"{not json", R"({"autostart":true})", ""}) {
    put_startup(bytes);
    component_.registered = true;
    component_.calls = 0;
    sync_autostart_default(component_);
    EXPECT_EQ(component_.calls, 0) << bytes;
    EXPECT_TRUE(component_.registered);
    EXPECT_EQ(stored(), bytes);
  }
}

shell::Context test_context() {
  // Throws on failure because GoogleTest's fatal assertions need a function that returns void.
  Result<shell::Context> context = shell::build_context(shell::test_site_assets());
  if (!context) throw std::runtime_error(context.error());
  return std::move(*context);
}

TEST_F(AutostartState, CommandsReachTheApplicationsComponentAndAnswerWhatIsInForce) {
  auto owned = std::make_unique<SimAutostart>();
  // The builder takes over the ownership below, so this reference is the test's way to the double,
  // good for as long as app lives.
  SimAutostart& component = *owned;
  shell::Builder builder;
  builder.autostart(std::move(owned));
  std::unique_ptr<shell::App> app = builder.build(test_context());

  EXPECT_FALSE(autostart_get(*app));
  EXPECT_TRUE(*autostart_set(*app, true));
  EXPECT_TRUE(component.registered);
  EXPECT_TRUE(autostart_get(*app));

  // A switch that cannot be stored answers the write error, naming the file,
  // and the registration stays as the file says.
  for (const auto against : {tarvex::testing::HeldFile::Against::moves, tarvex::testing::HeldFile::Against::saves}) {
    {
      const tarvex::testing::HeldFile held(startup_file(), against);
      // The disable succeeds and only the save fails. Since the switch was on before,
      // autostart_set enables it again, in line with the file, which still says true.
      const Result<bool> unsaved = autostart_set(*app, false);
      ASSERT_FALSE(unsaved.ok());
      EXPECT_NE(unsaved.error().find("(os error "), std::string::npos) << unsaved.error();
      EXPECT_TRUE(unsaved.error().starts_with("startup.json could not be written: ")) << unsaved.error();
    }
    EXPECT_TRUE(component.registered);
    EXPECT_TRUE(autostart_get(*app));
  }
  EXPECT_EQ(stored(), R"({"autostart":true})");
  // With the file released the save works again, and the cases below start from on in both places.
  ASSERT_TRUE(*autostart_set(*app, true));

  // A failed disable shows the switch on again; nothing is stored.
  component.disable_fails = true;
  // A refused disable never reaches the save, so there is no write error to answer; the state read
  // back is still on.
  EXPECT_TRUE(*autostart_set(*app, false));
  EXPECT_EQ(stored(), R"({"autostart":true})");

  // A failed enable shows what the component says, not what was asked.
  component.disable_fails = false;
  // This switch goes through and stores the off state that the refused enable below must leave
  // standing.
  EXPECT_FALSE(*autostart_set(*app, false));
  component.enable_fails = true;
  EXPECT_FALSE(*autostart_set(*app, true));
  EXPECT_EQ(stored(), R"({"autostart":false})");
}

}  // namespace
}  // namespace tarvex::app
