#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

// Where a detection scan looks, as Windows path texts; no list holds an empty
// path or the same path twice (same_game_path).
struct GameRoots {
  std::vector<std::string> steam;    // Steam install folders, each holding steamapps
  std::vector<std::string> epic;     // folders of Epic Games Launcher manifests
  std::vector<std::string> folders;  // roots of the folder scan
  bool operator==(const GameRoots&) const = default;
};

// A list of paths without repeats, in the order they came. Each path's key
// (game_path_key) is kept beside the list, so an add costs one look-up
// however many paths came before: a launcher file can list thousands.
class UniquePaths {
 public:
  // Appends the path unless it is empty or already in the list.
  void add(std::string_view path);
  const std::vector<std::string>& paths() const { return paths_; }
  std::vector<std::string> take() && { return std::move(paths_); }

 private:
  std::vector<std::string> paths_;
  std::unordered_set<std::string> keys_;
};

// This machine's roots: Steam from the registry and the program-files
// folders, the Epic manifests under ProgramData, and the folder roots. A
// network or device path from the registry or the environment is left out.
GameRoots game_roots(Host& host);

}  // namespace tarvex::engine
