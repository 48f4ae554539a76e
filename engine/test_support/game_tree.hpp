#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::testing {

// A folder of launcher files for detection tests, named by the Windows path
// text RealGameFs reads: on Windows a real temporary folder, elsewhere a
// folder on drive C: of a simulated machine whose drives folder is temporary
// (TARVEX_SIM_DRIVES is set for the fixture's lifetime).
class GameTree {
 public:
  GameTree();
  GameTree(const GameTree&) = delete;
  GameTree& operator=(const GameTree&) = delete;

  // The root as a Windows path text, without a trailing separator.
  const std::string& root() const { return root_; }

  // root() joined with a relative Windows path text.
  std::string path(std::string_view relative) const;

  // Writes the file (parents made) at a relative Windows path text.
  void write(std::string_view relative, std::string_view bytes) const;
  void make_folder(std::string_view relative) const;

  // Where that relative path lies on this machine's file system.
  std::filesystem::path native(std::string_view relative) const;

 private:
  TempDir dir_;
  std::unique_ptr<ScopedEnv> drives_;
  std::string root_;
};

// A path text as Steam writes it inside a VDF string: backslashes doubled.
std::string vdf_escaped(std::string_view path);

}  // namespace tarvex::testing
