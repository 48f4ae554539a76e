#pragma once

// Test helper only: a temporary machine layout for the cleaner, with TEMP,
// LOCALAPPDATA and SystemRoot naming folders of a temporary tree by the
// Windows path texts the cleaner reads (on Linux, a tree on drive C: of the
// simulated machine), and APPDATA a temporary folder beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/cleaner/disk_cleaner.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/test_support/game_tree.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::engine::clean_test {

class CleanTree : public ::testing::Test {
 protected:
  CleanTree()
      : temp_(tree_.native("Temp")),
        local_(tree_.native("Local")),
        windows_(tree_.native("Windows")),
        env_temp_("TEMP", tree_.path("Temp")),
        env_local_("LOCALAPPDATA", tree_.path("Local")),
        env_root_("SystemRoot", tree_.path("Windows")),
        env_appdata_("APPDATA", path_to_utf8(dir_.path() / "AppData")) {
    for (const auto& folder : {temp_, local_ / "Temp", explorer(), local_ / "CrashDumps", wer(), update()}) {
      std::filesystem::create_directories(folder);
    }
  }

  std::filesystem::path explorer() const { return local_ / "Microsoft" / "Windows" / "Explorer"; }
  std::filesystem::path wer() const { return local_ / "Microsoft" / "Windows" / "WER"; }
  std::filesystem::path update() const { return windows_ / "SoftwareDistribution" / "Download"; }
  std::filesystem::path outside() const { return dir_.path() / "outside"; }

  static void put(const std::filesystem::path& file, std::size_t size) {
    testing::write_file(file, std::string(size, 'x'));
  }

  static const TargetReport& target(const Report& report, std::string_view id) {
    for (const auto& one : report.targets) {
      if (one.id == id) return one;
    }
    ADD_FAILURE() << "no target " << id;
    static const TargetReport none;
    return none;
  }

  testing::TempDir dir_;  // outside the tree
  testing::GameTree tree_;
  std::filesystem::path temp_;
  std::filesystem::path local_;
  std::filesystem::path windows_;
  testing::ScopedEnv env_temp_;
  testing::ScopedEnv env_local_;
  testing::ScopedEnv env_root_;
  testing::ScopedEnv env_appdata_;
};

}  // namespace tarvex::engine::clean_test
