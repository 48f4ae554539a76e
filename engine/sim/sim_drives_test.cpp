/*
 * Checks where the drives folder is taken from and how Windows path texts land below it. The
 * mapping test builds a small real tree in a temporary folder, because matching without regard to
 * case depends on entries that exist, and runs one table of found, missing, dotted and refused
 * paths through it.
 */
#include "engine/sim/sim_drives.hpp"

#include <gtest/gtest.h>

#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/host/data_folder.hpp"

namespace tarvex::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

TEST(SimDrives, FolderFromTheEnvironmentOrBesideTheMachine) {
  {
    const ScopedEnv named("TARVEX_SIM_DRIVES", "/srv/drives");
    EXPECT_EQ(sim_drives_folder(), fs::path("/srv/drives"));
  }
  // Unsetting the variable keeps a value from the surrounding environment from deciding the
  // outcome.
  const ScopedEnv unset("TARVEX_SIM_DRIVES", std::nullopt);
  EXPECT_EQ(sim_drives_folder(), data_file("sim-drives"));
}

TEST(SimDrives, WindowsPathsMapBelowTheDrivesFolder) {
  const TempDir dir;
  fs::create_directories(dir.path() / "C" / "Program Files" / "Steam" / "steamapps");
  fs::create_directories(dir.path() / "D");
  struct Case {
    std::string_view windows;
    std::optional<fs::path> native;  // below the drives folder
  };
  const Case cases[] = {
      {"C:\\Program Files\\Steam", fs::path("C/Program Files/Steam")},
      {"c:/program files/STEAM/steamapps", fs::path("C/Program Files/Steam/steamapps")},
      {"C:\\\\Program Files\\.\\Steam\\", fs::path("C/Program Files/Steam")},
      {"d:\\Games\\x.exe", fs::path("D/Games/x.exe")},
      {"E:\\x", fs::path("E/x")},
      {"C:\\..\\..\\etc\\passwd", fs::path("C/etc/passwd")},
      {"C:\\Program Files\\..\\..\\Windows", fs::path("C/Windows")},
      {"C:\\", fs::path("C")},
      {"C:relative", std::nullopt},
      {"relative\\x", std::nullopt},
      {"\\rooted", std::nullopt},
      {"\\\\nas\\share\\x", std::nullopt},
      {"\\\\?\\C:\\x", std::nullopt},
      {"", std::nullopt},
      {"1:\\x", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto native = sim_drive_path(dir.path(), c.windows);
    // Ends the test on a mismatch, since both optionals are dereferenced further down.
    ASSERT_EQ(native.has_value(), c.native.has_value()) << c.windows;
    if (!native) continue;
    const fs::path expected = dir.path() / *c.native;
    // A file system that ignores case (Windows) may keep the spelling asked for.
    if (fs::exists(expected)) {
      // Compares the entries and not their spelling. Both paths must exist for that, so a path
      // that was never created is compared as text below.
      EXPECT_TRUE(fs::equivalent(*native, expected)) << c.windows << " gave " << *native;
    } else {
      EXPECT_EQ(*native, expected) << c.windows;
    }
  }
}

}  // namespace
}  // namespace tarvex::engine
