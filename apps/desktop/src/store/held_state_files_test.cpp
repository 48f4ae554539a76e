#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/src/assistant/assistant_settings.hpp"
#include "apps/desktop/src/store/elevation_request.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/store/tweaks_off.hpp"
#include "apps/desktop/src/test_support/assistant_fixture.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/set_aside_record.hpp"

namespace tarvex::app {
namespace {

using engine::GroupId;
using tarvex::testing::HeldFile;

template <class T>
std::optional<std::string> error_of(const Result<T>& result) {
  if (result) return std::nullopt;
  return result.error();
}

// One change of each application state file, from the commands that make it.
struct Change {
  const char* name;
  const char* valid;  // a file the change would rewrite
  std::function<std::optional<std::string>()> make;  // the error, or nothing when it went through
  std::function<bool()> reads_as_default;
  const char* written;  // how the file starts once the change went through
};

class HeldStateFiles : public testing::AssistantFixture {
 protected:
  std::vector<Change> changes() {
    const char* const nonce = "0123456789abcdef0123456789abcdef";
    return {
        {"prefs.json",
         R"({"timer":true,"islc":false,"game_mode":true,"power":false,"network":false,"storage":true,"gpu":false,)"
         R"("adapter":false,"peripheral":false,"services":true,"bios_tuner":false,"debloat":false,"apps":true})",
         [] {
           return error_of(update_group_prefs([](GroupPrefs& prefs) {
             prefs[GroupId::islc] = true;
             return true;
           }));
         },
         [] { return load_group_prefs() == GroupPrefs{}; }, R"({"timer":false,"islc":true,"game_mode":false,)"},
        {"timer.json", R"({"choice":"default"})", [] { return error_of(save_timer_pref(engine::TimerChoice::OneMs)); },
         [] { return !load_timer_pref(); }, R"({"choice":"1ms"})"},
        {"apps.json", R"({"selected":["discord","chrome"]})", [] { return error_of(save_apps_pref({"steam"})); },
         [] { return !load_apps_pref(); }, R"({"selected":["steam"]})"},
        {"auto.json", R"({"on":true})", [] { return error_of(save_auto_boost(false)); },
         [] { return !load_auto_boost(); }, R"({"on":false})"},
        {"restore.json", R"({"day":20437})", [] { return error_of(save_restore_day(1)); },
         [] { return !load_restore_day(); }, R"({"day":1})"},
        {"power-plan.json", R"({"guid":"381b4222-f694-41f0-9685-ff5bb260df2e"})",
         [] { return error_of(save_power_plan_pref("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c")); },
         [] { return !load_power_plan_pref(); }, R"({"guid":"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"})"},
        {"startup.json", R"({"autostart":true})", [] { return error_of(save_startup(false)); },
         [] { return !load_startup(); }, R"({"autostart":false})"},
        {"tweaks-off.json", R"({"gpu":["hklm|a|b"],"apps":["hkcu|c|d"]})",
         [] { return error_of(set_tweak_off("gpu", "hklm|e|f", true)); }, [] { return !load_tweaks_off(); },
         R"({"gpu":["hklm|e|f"]})"},
        {"elevation.json", R"({"at":1,"nonce":"0123456789abcdef0123456789abcdef","user":"x","groups":["gpu"]})",
         [] { return error_of(save_elevation_request({"power"})); },
         [nonce] { return !take_elevation_request(nonce); }, R"({"at":)"},
        // A blank key keeps the stored one, so a change made to the defaults
        // would drop it.
        {"assistant.json", R"({"baseUrl":"https://example.com/v1","model":"m","apiKey":"sk-stored-key"})",
         [this] { return error_of(configure_assistant(protection(), "", "other-model", "")); },
         [this] { return load_assistant_settings(protection()) == AssistantSettings{}; },
         R"({"baseUrl":"https://api.openai.com/v1","model":"other-model","apiKey":")"},
    };
  }
};

TEST_F(HeldStateFiles, AValidFileThatCannotBeReadIsNeitherReplacedNorSetAsideAndTheChangeSaysWhy) {
  for (const Change& change : changes()) {
    put(change.name, change.valid);
    {
      const HeldFile held(file(change.name), HeldFile::Against::reads);
      EXPECT_TRUE(change.reads_as_default()) << change.name;
      const std::string error = change.make().value_or("went through");
      EXPECT_TRUE(error.starts_with(std::string(change.name) + " could not be read: ")) << error;
      EXPECT_NE(error.find("(os error "), std::string::npos) << error;
    }
    EXPECT_EQ(contents(change.name), change.valid) << change.name;
    EXPECT_TRUE(tarvex::testing::set_aside_copies(file(change.name)).empty()) << change.name;
    std::filesystem::remove(file(change.name));
  }
}

// As these files always were: read as the default, replaced by the change,
// and no copy is kept.
TEST_F(HeldStateFiles, AMalformedFileReadsAsItsDefaultAndTheChangeReplacesIt) {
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
