/*
 * Exercises the apps group against real files in a temporary folder and registry values on a
 * simulated host. The fixture points APPDATA and LOCALAPPDATA at that folder, so the paths the
 * group builds land there. Some tests run a whole apply and restore through the group functions;
 * others call the capture, apply, restore and permission hooks directly with snapshots built by
 * hand. The app selection is shared by the whole process, so the fixture resets it around each
 * test.
 */
#include "engine/tweaks/groups/apps.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/recording_journal.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"

namespace tarvex::engine {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

constexpr std::string_view k_steam = "Software\\Valve\\Steam";
// Both added lines end in a bare LF, even when the user.js they are appended to uses CRLF.
constexpr std::string_view k_marker = "// Added by Tarvex to turn hardware acceleration off.\n";
constexpr std::string_view k_pref = "user_pref(\"layers.acceleration.disabled\", true);\n";

// The odd number 1.10 and the two-space layout would not survive parsing and writing the JSON
// again, so they prove that only the word true is replaced.
constexpr std::string_view k_discord_text = "{\n  \"BACKGROUND_COLOR\": \"#202225\",\n  \"enableHardwareAcceleration\": true,\n  \"zoom\": 1.10\n}\n";
// With no hardware_acceleration_mode member, apply has to add the whole object, and restore has to
// take it out again.
constexpr std::string_view k_chrome_text = R"({"browser":{"labs":[]},"uninstall_metrics":{"launch_count":"12"},"x":1.0})";
// The trailing comma and the missing closing brace keep this from parsing, so Edge counts as
// installed but is neither recorded nor written.
constexpr std::string_view k_edge_text = R"({"hardware_acceleration_mode":{"enabled":true},)";
constexpr std::string_view k_crlf_user_js = "user_pref(\"a\", 1);\r\n  user_pref(\"b\", 2);\r\n";

// Every file under the folder with its bytes (the program's own data folder
// left out).
std::map<std::string, std::string> tree(const fs::path& root) {
  // Comparing two of these maps shows a file that was added, removed or changed. Folders are not
  // entered, so an empty folder left behind would go unnoticed.
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = path_to_utf8(fs::relative(entry.path(), root));
    if (entry.is_regular_file() && !relative.starts_with("Roaming" + path_to_utf8(fs::path("/").make_preferred()) + "Tarvex")) {
      files[relative] = read_file(entry.path());
    }
  }
  return files;
}

// A user's folders with Discord, Chrome (no acceleration member), Edge
// (invalid JSON), Firefox with two profiles (one without user.js, one with
// CRLF lines) and no Brave; Steam is arranged on the host.
class AppsGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_app_selection();
    // The app- folder under Local is what marks Discord as installed; the settings file under
    // Roaming is not enough by itself.
    fs::create_directories(dir_ / "Local" / "Discord" / "app-1.0.9");
    write_file(roaming() / "discord" / "settings.json", k_discord_text);
    write_file(local() / "Google" / "Chrome" / "User Data" / "Local State", k_chrome_text);
    write_file(local() / "Microsoft" / "Edge" / "User Data" / "Local State", k_edge_text);
    // This profile has no user.js, so apply must create the file and restore must delete it rather
    // than leave an empty one.
    fs::create_directories(profiles() / "a.default");
    write_file(profiles() / "b.release" / "user.js", k_crlf_user_js);
    // A plain file beside the profile folders, which must not be taken for a profile.
    write_file(profiles() / "profiles.ini", "[General]\n");
  }
  void TearDown() override { reset_app_selection(); }

  fs::path roaming() const { return dir_ / "Roaming"; }
  fs::path local() const { return dir_ / "Local"; }
  fs::path profiles() const { return roaming() / "Mozilla" / "Firefox" / "Profiles"; }
  std::string text(const fs::path& path) const { return path_to_utf8(path); }

  // Only one of the two values the group sets exists beforehand. GPUAccelWebViewsV3 stays absent,
  // so its capture is nullopt and its restore is a deletion.
  static void install_steam(SimHost& host) {
    host.reg_write(Hive::Hkcu, k_steam, "SteamExe", RegValue::sz("c:/program files (x86)/steam/steam.exe"));
    host.reg_write(Hive::Hkcu, k_steam, "H264HWAccel", RegValue::dword(1));
  }

  // The folder must be declared before the two variables, because their initialisers read its path
  // and members are initialised in declaration order.
  TempDir dir_;
  ScopedEnv appdata_{"APPDATA", path_to_utf8(dir_ / "Roaming")};
  ScopedEnv local_appdata_{"LOCALAPPDATA", path_to_utf8(dir_ / "Local")};
};

TEST_F(AppsGroup, ApplyThenRestoreGivesBackEveryFileAndValue) {
  for (const bool laptop : {false, true}) {
    for (const bool elevated : {true, false}) {
      SCOPED_TRACE(std::string(laptop ? "laptop" : "desktop") + (elevated ? " elevated" : " not elevated"));
      SimHost host = laptop ? SimHost::laptop() : SimHost::desktop();
      host.set_elevated(elevated);
      install_steam(host);
      // Both pictures are taken after Steam and the elevation are set up, so any difference at the
      // end comes from apply or restore alone.
      const MachineState machine_before = host.state();
      const std::map<std::string, std::string> files_before = tree(dir_.path());

      ASSERT_TRUE(apply_group(host, "apps", {}));
      EXPECT_EQ(read_file(roaming() / "discord" / "settings.json"),
                "{\n  \"BACKGROUND_COLOR\": \"#202225\",\n  \"enableHardwareAcceleration\": false,\n  \"zoom\": 1.10\n}\n");
      // The new member goes in after the last existing one, and the text before it, 1.0 included,
      // keeps its bytes.
      EXPECT_EQ(read_file(local() / "Google" / "Chrome" / "User Data" / "Local State"),
                R"({"browser":{"labs":[]},"uninstall_metrics":{"launch_count":"12"},"x":1.0,"hardware_acceleration_mode":{"enabled":false}})");
      EXPECT_EQ(read_file(local() / "Microsoft" / "Edge" / "User Data" / "Local State"), k_edge_text);
      EXPECT_EQ(read_file(profiles() / "a.default" / "user.js"), std::string(k_marker) + std::string(k_pref));
      EXPECT_EQ(read_file(profiles() / "b.release" / "user.js"),
                std::string(k_crlf_user_js) + std::string(k_marker) + std::string(k_pref));
      EXPECT_EQ(host.reg_read(Hive::Hkcu, k_steam, "H264HWAccel"), RegValue::dword(0));
      EXPECT_EQ(host.reg_read(Hive::Hkcu, k_steam, "GPUAccelWebViewsV3"), RegValue::dword(0));

      restore_group(host, "apps");
      EXPECT_EQ(tree(dir_.path()), files_before);
      EXPECT_EQ(host.state(), machine_before);
      EXPECT_FALSE(fs::exists(profiles() / "a.default" / "user.js"));
    }
  }
}

TEST_F(AppsGroup, CaptureRecordsWhatEachInstalledAppHeld) {
  SimHost host = SimHost::desktop();
  install_steam(host);
  Snapshot snapshot;
  apps_capture(host, snapshot);
  const std::vector<std::string> discord_keys = {"enableHardwareAcceleration"};
  const std::vector<std::string> browser_keys = {"hardware_acceleration_mode", "enabled"};
  // Edge has no entry because its file does not parse, and Brave has none because it is not
  // installed. Chrome's nullopt means the member was absent. The first flag of a line entry is
  // true where user.js did not exist, as in a.default, and false where it did.
  const std::vector<AppSnapshot> expected = {
      {"discord", {{text(roaming() / "discord" / "settings.json"), discord_keys, true}}, {}, {}},
      {"chrome", {{text(local() / "Google" / "Chrome" / "User Data" / "Local State"), browser_keys, std::nullopt}}, {}, {}},
      {"firefox",
       {},
       {{text(profiles() / "a.default" / "user.js"), true, true}, {text(profiles() / "b.release" / "user.js"), false, true}},
       {}},
      {"steam",
       {},
       {},
       {{Hive::Hkcu, std::string(k_steam), "H264HWAccel", RegValue::dword(1)},
        {Hive::Hkcu, std::string(k_steam), "GPUAccelWebViewsV3", std::nullopt}}},
  };
  EXPECT_EQ(snapshot.apps, expected);
  // Detection does not depend on readable settings: Edge is listed here although the capture above
  // skipped it.
  EXPECT_EQ(installed_apps(host),
            (std::vector<AppKind>{AppKind::discord, AppKind::chrome, AppKind::edge, AppKind::firefox, AppKind::steam}));
}

TEST_F(AppsGroup, SelectionLimitsTheAppsTouched) {
  SimHost host = SimHost::desktop();
  install_steam(host);
  // An empty list selects nothing, unlike a reset, which selects all six kinds.
  set_app_selection({});
  Snapshot none;
  apps_capture(host, none);
  EXPECT_TRUE(none.apps.empty());

  // The list is kept as given, with its order and its duplicate. Brave is selected but not
  // installed, and apply must simply pass over it.
  set_app_selection({AppKind::steam, AppKind::brave, AppKind::steam});
  EXPECT_EQ(app_selection(), (std::vector<AppKind>{AppKind::steam, AppKind::brave, AppKind::steam}));
  testing::RecordingJournal journal;
  apps_apply(host, nullptr, journal);
  EXPECT_EQ(read_file(roaming() / "discord" / "settings.json"), k_discord_text);
  EXPECT_EQ(host.reg_read(Hive::Hkcu, k_steam, "H264HWAccel"), RegValue::dword(0));

  reset_app_selection();
  EXPECT_EQ(app_selection().size(), k_app_kind_count);
}

// Only a missing user.js counts as one the group creates: one that exists but
// cannot be read is neither recorded nor written, so a restore cannot delete it.
TEST_F(AppsGroup, UnreadableUserJsIsLeftAlone) {
  // A folder named user.js exists but cannot be read as a file, which gives an unreadable file
  // without relying on permissions.
  fs::create_directories(profiles() / "a.default" / "user.js" / "inside");
  SimHost host = SimHost::desktop();
  Snapshot snapshot;
  apps_capture(host, snapshot);
  // Discord, Chrome, Firefox and Steam give the four entries, as Edge yields none, so index 2 is
  // Firefox.
  ASSERT_EQ(snapshot.apps.size(), 4u);
  EXPECT_EQ(snapshot.apps[2].lines, (std::vector<LineSnapshot>{{text(profiles() / "b.release" / "user.js"), false, true}}));
  testing::RecordingJournal journal;
  apps_apply(host, nullptr, journal);
  EXPECT_TRUE(fs::is_directory(profiles() / "a.default" / "user.js" / "inside"));

  // This snapshot claims the group created the file, which would normally entitle restore to
  // delete it; the folder at that path must survive even so.
  Snapshot forged;
  forged.apps.push_back({"firefox", {}, {{text(profiles() / "a.default" / "user.js"), true, true}}, {}});
  Snapshot left;
  apps_restore(host, forged, left);
  EXPECT_TRUE(fs::is_directory(profiles() / "a.default" / "user.js" / "inside"));
}

TEST_F(AppsGroup, ProfileAlreadyHoldingThePreferenceIsNotTouched) {
  // The indent, trailing spaces and CRLF must not hide the user's own preference. Stripping
  // matches such a line too, so if the profile were recorded, restore would delete a line the user
  // wrote.
  const std::string own = "// mine\n  user_pref(\"layers.acceleration.disabled\", true);  \r\n";
  write_file(profiles() / "b.release" / "user.js", own);
  SimHost host = SimHost::desktop();
  set_app_selection({AppKind::firefox});
  ASSERT_TRUE(apply_group(host, "apps", {}));
  EXPECT_EQ(read_file(profiles() / "b.release" / "user.js"), own);
  restore_group(host, "apps");
  EXPECT_EQ(read_file(profiles() / "b.release" / "user.js"), own);
  EXPECT_FALSE(fs::exists(profiles() / "a.default" / "user.js"));
}

TEST_F(AppsGroup, RestoreAcceptsOnlyTheAppsOwnFilesAndValues) {
  const std::string discord = text(roaming() / "discord" / "settings.json");
  const std::string chrome = text(local() / "Google" / "Chrome" / "User Data" / "Local State");
  const std::string profile = text(profiles() / "b.release" / "user.js");
  const std::vector<std::string> discord_keys = {"enableHardwareAcceleration"};
  const std::vector<std::string> browser_keys = {"hardware_acceleration_mode", "enabled"};
  const SettingSnapshot discord_setting{discord, discord_keys, true};
  const SettingSnapshot chrome_setting{chrome, browser_keys, true};
  // The right keys in a file that is not Discord's; the next entry is the reverse, Discord's file
  // with the browsers' keys.
  const SettingSnapshot other_file{text(roaming() / "other.json"), discord_keys, true};
  const SettingSnapshot other_keys{discord, browser_keys, true};
  const LineSnapshot own_line{profile, false, true};
  const LineSnapshot other_line{text(roaming() / "user.js"), true, true};
  // The path starts inside the Profiles folder, but its two parent steps lead to Firefox/user.js,
  // so a check of the prefix alone would accept it.
  const LineSnapshot traversal{text(profiles() / "b.release" / ".." / ".." / "user.js"), true, true};
  // Registry names ignore case on Windows, so the lower-case spelling must still be accepted as
  // Steam's own value.
  const RegSnapshot steam_value{Hive::Hkcu, "software\\valve\\steam", "h264hwaccel", std::nullopt};
  const RegSnapshot other_value{Hive::Hkcu, std::string(k_steam), "SteamExe", std::nullopt};
  const RegSnapshot machine_value{Hive::Hklm, std::string(k_steam), "H264HWAccel", std::nullopt};
  const std::string app_discord = "discord", app_chrome = "chrome", app_firefox = "firefox", app_steam = "steam";

  // The refused rows pair an entry with the wrong app, file, keys, value name or hive. The last
  // one holds the accepted Steam value as a plain registry entry, which is refused because it is
  // not tied to an app.
  const std::pair<RestoreEntry, bool> rows[] = {
      {AppSettingEntry{app_discord, discord_setting}, true},
      {AppSettingEntry{app_chrome, chrome_setting}, true},
      {AppSettingEntry{app_chrome, discord_setting}, false},
      {AppSettingEntry{app_discord, other_file}, false},
      {AppSettingEntry{app_discord, other_keys}, false},
      {AppSettingEntry{app_firefox, discord_setting}, false},
      {AppLineEntry{app_firefox, own_line}, true},
      {AppLineEntry{app_firefox, other_line}, false},
      {AppLineEntry{app_firefox, traversal}, false},
      {AppLineEntry{app_discord, own_line}, false},
      {AppRegEntry{app_steam, steam_value}, true},
      {AppRegEntry{app_steam, other_value}, false},
      {AppRegEntry{app_steam, machine_value}, false},
      {AppRegEntry{app_discord, steam_value}, false},
      {RegEntry{steam_value}, false},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(apps_may_restore(rows[i].first), rows[i].second);
  }
}

TEST_F(AppsGroup, DetectionFollowsEachAppsOwnSigns) {
  SimHost host = SimHost::laptop();
  fs::remove_all(local() / "Discord");
  // The capital A matters: App-1 does not count as an app- folder, so Discord is not found
  // although its settings file still exists.
  fs::create_directories(local() / "Discord" / "App-1");
  EXPECT_FALSE(app_installed(host, AppKind::discord));
  // An empty file is enough, since detection asks whether Discord.exe exists and not what it
  // holds.
  write_file(local() / "Discord" / "Discord.exe", "");
  EXPECT_TRUE(app_installed(host, AppKind::discord));

  EXPECT_FALSE(app_installed(host, AppKind::steam));
  // The presence of SteamPath decides, even with an empty string as its data.
  host.reg_write(Hive::Hkcu, k_steam, "SteamPath", RegValue::sz(""));
  EXPECT_TRUE(app_installed(host, AppKind::steam));

  // With APPDATA unset there is no folder to search, so Firefox counts as not installed and the
  // path list is empty, although the profiles are still on disk.
  const ScopedEnv no_appdata("APPDATA", std::nullopt);
  EXPECT_FALSE(app_installed(host, AppKind::firefox));
  EXPECT_TRUE(firefox_user_js_paths().empty());
}

TEST(AppKinds, IdsParseExactly) {
  const std::pair<std::string_view, std::optional<AppKind>> rows[] = {
      {"discord", AppKind::discord}, {"chrome", AppKind::chrome}, {"edge", AppKind::edge},
      {"brave", AppKind::brave},     {"firefox", AppKind::firefox}, {"steam", AppKind::steam},
      {"Chrome", std::nullopt},      {"", std::nullopt},            {"steam ", std::nullopt},
  };
  for (const auto& [text, kind] : rows) {
    EXPECT_EQ(parse_app_kind(text), kind) << text;
    // Only accepted texts have a kind to turn back into an id; for those the two functions must be
    // exact inverses.
    if (kind) {
      EXPECT_EQ(app_kind_id(*kind), text);
    }
  }
  EXPECT_EQ(apps_display_items().size(), k_app_kind_count);
}

TEST(AppsLines, StripRemovesOnlyTheGroupsLines) {
  // The rows cover empty text, CRLF lines kept before the added pair, the preference without its
  // marker but with padding, the same preference set to false, which stays, and a marker on a last
  // line with no line ending.
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"", ""},
      {"a\r\nb\r\n// Added by Tarvex to turn hardware acceleration off.\nuser_pref(\"layers.acceleration.disabled\", true);\n",
       "a\r\nb\r\n"},
      {"  user_pref(\"layers.acceleration.disabled\", true);\t\r\nkeep", "keep"},
      {"user_pref(\"layers.acceleration.disabled\", false);\n", "user_pref(\"layers.acceleration.disabled\", false);\n"},
      {"x\n// Added by Tarvex to turn hardware acceleration off.", "x\n"},
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(strip_marked_lines(text), expected) << text;
}

}  // namespace
}  // namespace tarvex::engine
