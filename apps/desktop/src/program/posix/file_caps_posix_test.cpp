// Every reader of a whole file has a cap: a file that fills it exactly reads
// as it always did, and one byte more reads as unreadable, whatever the file
// holds. Each row pads a valid file with bytes its reader skips.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "apps/desktop/shell/page_port.hpp"
#include "apps/desktop/src/program/setup.hpp"
#include "apps/desktop/src/test_support/program_fakes.hpp"
#include "engine/cleaner/service_pause.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/common/whole_file.hpp"
#include "engine/games/user_games.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/set_aside_record.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/groups/apps.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"
#include "engine/tweaks/store/snapshot_records.hpp"

namespace tarvex::app {
namespace {

using tarvex::testing::ScopedEnv;
using tarvex::testing::TempDir;

// The app selection is shared by the whole process, so it is reset on both sides of each test;
// otherwise the Discord-only selection made below would reach the tests that follow.
class FileCaps : public ::testing::Test {
 public:
  void SetUp() override { engine::reset_app_selection(); }
  void TearDown() override { engine::reset_app_selection(); }

  TempDir data_;
  ScopedEnv appdata_{"APPDATA", path_to_utf8(data_.path() / "Roaming")};
  ScopedEnv local_appdata_{"LOCALAPPDATA", path_to_utf8(data_.path() / "Local")};
  testing::RecordingServices services_;
};

// One reader and its file: where the file lies, how large it may be, a text the reader accepts,
// and how to stretch that text without changing its meaning.
struct CappedFile {
  const char* name;
  std::function<std::filesystem::path()> path;
  std::size_t cap;
  // May write the file itself on the way, as last_clean_text does; the padded text then replaces
  // it.
  std::function<std::string()> valid;
  bool pad_in_front;  // the padding goes before the valid text, else after
  // Must mean nothing to the reader at that place. Zeros go in front of 8080 because behind it
  // they would make another number.
  char padding;
  // True when the reader took the file's content, false when it treated the file as unreadable.
  std::function<bool(FileCaps&)> reads;
};

// Has the engine write the record and reads the file back, so the text is in the format the engine
// itself produces.
std::string last_clean_text() {
  (void)engine::record_last_clean(engine::CleanState::Cleaned, {"Spooler"}, std::nullopt);
  return tarvex::testing::read_file(engine::data_file("cleaner-last.json"));
}

TEST_F(FileCaps, AFileAtItsCapReadsAndOneBytePastItIsUnreadable) {
  const std::string user_games = R"([{"id":"user:1","name":"a","exe":"C:\\a.exe","genre":"racing"}])";
  const CappedFile rows[] = {
      {"user-games.json", [] { return engine::user_games_path(); }, engine::k_max_state_file_bytes,
       [&] { return user_games; }, false, ' ', [](FileCaps&) { return engine::load_user_games().size() == 1; }},
      {"cleaner-last.json", [] { return engine::data_file("cleaner-last.json"); }, engine::k_max_state_file_bytes,
       last_clean_text, false, '\n', [](FileCaps&) { return engine::load_last_clean().has_value(); }},
      {"sim-machine.json", [] { return engine::data_file("sim-machine.json"); }, engine::k_max_machine_file_bytes,
       [] { return engine::SimHost::desktop().to_json(); }, false, '\t',
       [](FileCaps&) {
         // The file holds a desktop while the second argument is a laptop, so a match with the
         // desktop's state can only come from the file.
         const Result<engine::SimHost> host =
             engine::SimHost::open_file(engine::data_file("sim-machine.json"), engine::SimHost::laptop());
         return host && host->state() == engine::SimHost::desktop().state();
       }},
      {"Discord's settings.json", [this] { return data_.path() / "Roaming" / "discord" / "settings.json"; },
       engine::k_max_app_settings_bytes, [] { return std::string(R"({"enableHardwareAcceleration":true})"); }, false,
       ' ',
       [](FileCaps& test) {
         // The settings file lies under Roaming, while the application folder made here lies under
         // Local. With only Discord selected, a successful read captures one app with one settings
         // entry.
         std::filesystem::create_directories(test.data_.path() / "Local" / "Discord" / "app-1.0.9");
         engine::set_app_selection({engine::AppKind::discord});
         engine::SimHost host = engine::SimHost::desktop();
         engine::Snapshot snapshot;
         engine::apps_capture(host, snapshot);
         return snapshot.apps.size() == 1 && snapshot.apps[0].settings.size() == 1;
       }},
      {"page-port.txt", [] { return engine::data_file("page-port.txt"); }, 64, [] { return std::string("8080"); },
       true, '0', [](FileCaps&) { return shell::load_page_port() == 8080; }},
      {"shell-icons.txt", [] { return engine::data_file("shell-icons.txt"); }, 1024,
       [] { return std::string(k_program_version); }, false, ' ',
       [](FileCaps& test) {
         // Works the other way round: a marker that reads as the current version leaves nothing to
         // do, so an empty trace means it was read. The trace is cleared first because both sizes
         // share the same services.
         test.services_.clear();
         refresh_shell_icons_once(test.services_);
         return test.services_.trace().empty();
       }},
  };
  for (const CappedFile& row : rows) {
    const std::filesystem::path path = row.path();
    const std::string valid = row.valid();
    // Keeps the unsigned subtraction below from wrapping round to a huge padding.
    ASSERT_LT(valid.size(), row.cap) << row.name;
    for (const std::size_t size : {row.cap, row.cap + 1}) {
      // For page-port.txt the text has 4 bytes and the cap is 64, so 60 zeros fill it exactly and
      // 61 go one byte past.
      const std::string padding(size - valid.size(), row.padding);
      tarvex::testing::write_file(path, row.pad_in_front ? padding + valid : valid + padding);
      EXPECT_EQ(row.reads(*this), size == row.cap) << row.name << " of " << size << " bytes";
      // Leaves no file behind for the next size or row to find.
      std::filesystem::remove(path);
    }
  }
}

// A state file past its cap is set aside before the change that replaces it,
// as a malformed one is.
TEST_F(FileCaps, AStateFilePastItsCapIsSetAsideByTheNextChange) {
  // Valid JSON for an empty list, two bytes past the cap, so nothing but its size can make it
  // unreadable.
  const std::string held = "[" + std::string(engine::k_max_state_file_bytes, ' ') + "]";
  tarvex::testing::write_file(engine::user_games_path(), held);
  const auto added = engine::add_user_game("D:\\Games\\b.exe", std::nullopt, engine::Genre::other,
                                           [](std::string_view) { return true; });
  ASSERT_TRUE(std::holds_alternative<engine::UserGame>(added));
  // The new file holds just the added game, and the old bytes survive whole in a single copy.
  EXPECT_EQ(engine::load_user_games().size(), 1u);
  EXPECT_EQ(tarvex::testing::set_aside_copies(engine::user_games_path()), std::vector<std::string>{held});
}

TEST(WholeFile, AReadPastItsCapNamesTheCap) {
  TempDir dir;
  tarvex::testing::write_file(dir / "f", "12345");
  // The cap is inclusive: five bytes pass a cap of 5 and fail a cap of 4.
  EXPECT_EQ(read_file_bytes(dir / "f", 5).value(), "12345");
  const Result<std::string> past = read_file_bytes(dir / "f", 4);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error(), "larger than 4 bytes");
  // The head read returns up to one byte more than its cap, 3 for a cap of 2, which lets a caller
  // tell a longer file from one that ends at the cap.
  EXPECT_EQ(read_file_head(dir / "f", 2).value(), "123");
}

}  // namespace
}  // namespace tarvex::app
