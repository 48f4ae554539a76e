#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/common/posix/unique_fd.hpp"
#include "engine/common/utf8.hpp"
#include "engine/games/game_fs.hpp"
#include "engine/games/game_path.hpp"
#include "engine/sim/sim_drives.hpp"

namespace tarvex::engine {
namespace {

// Here the machine is the simulated one: Windows path texts name entries of
// its drives folder.
std::optional<std::filesystem::path> native(std::string_view windows_path) {
  return sim_drive_path(sim_drives_folder(), windows_path);
}

}  // namespace

std::vector<std::string> RealGameFs::read_dir(std::string_view folder) {
  std::vector<std::string> entries;
  const auto path = native(folder);
  if (!path) return entries;
  UniqueDir dir(::opendir(path->c_str()));
  if (!dir.get()) return entries;
  while (const dirent* item = ::readdir(dir.get())) {
    const std::string_view name = item->d_name;
    if (name == "." || name == ".." || !is_valid_utf8(name)) continue;
    entries.push_back(join_game_path(folder, name));
  }
  return entries;
}

std::optional<std::string> RealGameFs::read_to_string(std::string_view file) {
  const auto path = native(file);
  if (!path) return std::nullopt;
  // O_NONBLOCK: a FIFO planted under a manifest's name must not hang the scan.
  UniqueFd fd(::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) > k_max_game_file_bytes) return std::nullopt;
  // Read to the end, one byte past the cap at most: the file may grow after fstat.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
    if (bytes.size() > k_max_game_file_bytes) return std::nullopt;
  }
  if (!is_valid_utf8(bytes)) return std::nullopt;
  return bytes;
}

bool RealGameFs::exists(std::string_view path) {
  const auto native_path = native(path);
  struct stat st {};
  return native_path && ::stat(native_path->c_str(), &st) == 0;
}

}  // namespace tarvex::engine
