/*
 * Runs the system's launcher for real: it asks for its own path, relaunches this test binary, and
 * tries a program that is missing. For the relaunch, the parent test starts the binary filtered to
 * the child test, which finds the marker file's path in an environment variable and writes its
 * arguments there. The parent polls that file, as run_as gives it no handle to wait on.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "apps/desktop/shell/process_info.hpp"
#include "apps/desktop/src/elevation/elevation_launcher.hpp"
#include "engine/common/environment.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::app {
namespace {

constexpr const char* k_marker_variable = "TARVEX_TEST_RUNAS_MARKER";

TEST(WindowsElevationLauncher, NamesTheRunningProgram) {
  std::unique_ptr<ElevationLauncher> launcher = make_elevation_launcher();
  const Result<std::filesystem::path> program = launcher->own_program();
  ASSERT_TRUE(program.ok()) << program.error();
  EXPECT_EQ(path_to_utf8(*program), shell::program_path());
  EXPECT_TRUE(std::filesystem::exists(*program));
}

// Started by the test below through ShellExecuteW: leaves its command line
// in the marker file.
TEST(WindowsElevationLauncherChild, LeavesAMarker) {
  // Without the variable this is an ordinary run of the suite, so the test skips and writes
  // nothing.
  const std::optional<std::string> marker = environment_variable(k_marker_variable);
  if (!marker) GTEST_SKIP() << "helper process of the runas test";
  std::string line;
  // Each argument ends in a newline, so the parent can search for a whole argument and not just
  // the start of a longer one.
  for (const std::string& arg : shell::process_arguments()) line += arg + "\n";
  tarvex::testing::write_file(path_from_utf8(*marker), line);
}

TEST(WindowsElevationLauncher, StartsTheProgramWithTheVerbRunasAndTheParameters) {
  tarvex::testing::TempDir dir;
  const std::filesystem::path marker = dir.path() / "started.txt";
  // Has to be set before run_as, since the started process looks it up to learn where to write.
  tarvex::testing::ScopedEnv marker_env{k_marker_variable, path_to_utf8(marker)};
  std::unique_ptr<ElevationLauncher> launcher = make_elevation_launcher();
  const Result<std::filesystem::path> program = launcher->own_program();
  ASSERT_TRUE(program.ok());

  const std::int64_t returned =
      launcher->run_as(*program, "--gtest_filter=WindowsElevationLauncherChild.LeavesAMarker --elevated-relaunch");
  // Answers up to 32 are failures: no child would come, and the waits below would only run out.
  ASSERT_GT(returned, 32);
  // At most 300 waits of 100 ms, about 30 seconds, for the child to start and create the file.
  for (int i = 0; i < 300 && !std::filesystem::exists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The child may still be writing: wait for its whole line.
  std::string seen;
  // Another 5 seconds at most. The last argument passed is the one searched for, so once its
  // newline is there the earlier ones are too.
  for (int i = 0; i < 50; ++i) {
    if (std::filesystem::exists(marker)) seen = tarvex::testing::read_file(marker);
    if (seen.find("--elevated-relaunch\n") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(seen.find("--gtest_filter=WindowsElevationLauncherChild.LeavesAMarker\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("--elevated-relaunch\n"), std::string::npos) << seen;
}

TEST(WindowsElevationLauncher, AProgramThatIsNotThereAnswersAFailureCode) {
  std::unique_ptr<ElevationLauncher> launcher = make_elevation_launcher();
  tarvex::testing::TempDir dir;
  const std::int64_t returned = launcher->run_as(dir.path() / "missing.exe", "--elevated-relaunch");
  // Failures lie between 0 and 32; the test accepts that range and does not pin one code.
  EXPECT_LE(returned, 32);
  EXPECT_GE(returned, 0);
}

}  // namespace
}  // namespace tarvex::app
