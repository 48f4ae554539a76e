// The files of the data folder that the start reads or writes, each with a
// FIFO or a link in its place, as anything running as the user can leave
// there: no read waits on a writer that never comes, and no write goes
// through the link or into the FIFO.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include "apps/desktop/shell/page_port.hpp"
#include "apps/desktop/src/program/setup.hpp"
#include "apps/desktop/src/test_support/program_fakes.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/host/data_folder.hpp"

namespace tarvex::app {
namespace {

using tarvex::testing::ScopedEnv;
using tarvex::testing::TempDir;

// Runs `step` with a FIFO at `path`; a step still waiting after the deadline
// fails, and is let go by this end opening the FIFO both ways, which meets a
// reader and a writer alike, for a while: a writer ends then, a reader at the
// close.
void expect_no_wait_on_fifo(const std::filesystem::path& path, const char* name, const std::function<void()>& step) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << name;
  std::future<void> done = std::async(std::launch::async, step);
  if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return;
  ADD_FAILURE() << name << ": the step waits on the FIFO";
  while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    const int both = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    (void)done.wait_for(std::chrono::seconds(2));
    if (both >= 0) ::close(both);
  }
}

class DataFolderFiles : public ::testing::Test {
 public:
  TempDir data_;
  ScopedEnv appdata_{"APPDATA", path_to_utf8(data_.path())};
  testing::RecordingServices services_;
};

TEST_F(DataFolderFiles, AFifoInAFilesPlaceHoldsNoStartStep) {
  const struct {
    const char* file;
    std::function<void(DataFolderFiles&)> step;
  } rows[] = {
      {"page-port.txt", [](DataFolderFiles&) { EXPECT_FALSE(shell::load_page_port()); }},
      {"sim-machine.json",
       [](DataFolderFiles&) {
         EXPECT_FALSE(engine::SimHost::open_file(engine::data_file("sim-machine.json"), engine::SimHost::desktop()));
       }},
      {"shell-icons.txt", [](DataFolderFiles& test) { refresh_shell_icons_once(test.services_); }},
  };
  for (const auto& row : rows) {
    const std::filesystem::path path = engine::data_file(row.file);
    std::filesystem::create_directories(path.parent_path());
    expect_no_wait_on_fifo(path, row.file, [&] { row.step(*this); });
    std::filesystem::remove(path);
  }
}

TEST_F(DataFolderFiles, TheIconMarkerReplacesALinkOrAFifoRatherThanWritingThroughIt) {
  const std::filesystem::path marker = engine::data_file("shell-icons.txt");
  std::filesystem::create_directories(marker.parent_path());
  const std::filesystem::path notes = data_.path() / "notes.txt";
  tarvex::testing::write_file(notes, "my notes");
  std::filesystem::create_symlink(notes, marker);
  refresh_shell_icons_once(services_);
  EXPECT_EQ(tarvex::testing::read_file(notes), "my notes");
  EXPECT_FALSE(std::filesystem::is_symlink(marker));
  EXPECT_EQ(tarvex::testing::read_file(marker), k_program_version);

  std::filesystem::remove(marker);
  expect_no_wait_on_fifo(marker, "shell-icons.txt", [&] { refresh_shell_icons_once(services_); });
  ASSERT_TRUE(std::filesystem::is_regular_file(marker));  // a FIFO left there would hold the read below
  EXPECT_EQ(tarvex::testing::read_file(marker), k_program_version);
}

}  // namespace
}  // namespace tarvex::app
