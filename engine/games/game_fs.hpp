#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::engine {

// The file-system operations of game detection. Paths are Windows path texts
// (game_path.hpp); nothing here reports an error.
class GameFs {
 public:
  virtual ~GameFs() = default;

  // The folder's entries as full paths (the folder joined with each name), in
  // the order the file system lists them; empty when it cannot be opened.
  // Entries whose names are not valid Unicode are left out.
  virtual std::vector<std::string> read_dir(std::string_view folder) = 0;

  // The whole file; nothing when it is missing, unreadable, not a regular
  // file, not valid UTF-8 or bigger than k_max_game_file_bytes.
  virtual std::optional<std::string> read_to_string(std::string_view file) = 0;

  // Whether the path's attributes can be read (a file or a folder).
  virtual bool exists(std::string_view path) = 0;
};

// Launcher files can be written by anything running as the user; real ones
// are a few KiB, so a bigger file is treated as unreadable.
inline constexpr std::uint64_t k_max_game_file_bytes = 4u * 1024u * 1024u;

// The real file system: Win32 on Windows; elsewhere the simulated machine's
// drives folder (sim_drives.hpp), where "C:\Games" is the folder C/Games.
class RealGameFs final : public GameFs {
 public:
  std::vector<std::string> read_dir(std::string_view folder) override;
  std::optional<std::string> read_to_string(std::string_view file) override;
  bool exists(std::string_view path) override;
};

}  // namespace tarvex::engine
