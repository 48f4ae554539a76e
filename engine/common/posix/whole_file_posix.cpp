#include "engine/common/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/common/posix/unique_fd.hpp"

namespace tarvex {
namespace {

Error os_error(int code) { return Error{std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"}; }

}  // namespace

Result<std::string> read_file_head(const std::filesystem::path& path, std::size_t max_bytes) {
  // Non-blocking, so a FIFO in the file's place cannot hold the open up; a
  // regular file reads the same either way.
  engine::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) return os_error(errno);
  struct stat info{};
  if (::fstat(file.get(), &info) != 0) return os_error(errno);
  if (!S_ISREG(info.st_mode)) return Error{"not a regular file"};
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const std::size_t wanted = std::min(sizeof buffer, max_bytes + 1 - bytes.size());
    const ssize_t n = ::read(file.get(), buffer, wanted);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (n == 0 || bytes.size() > max_bytes) return bytes;
  }
}

}  // namespace tarvex
