#include "engine/common/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/common/posix/unique_fd.hpp"

namespace tarvex {
namespace {

Error os_error(int code) { return Error{std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"}; }

}  // namespace

Result<std::string> read_file_bytes(const std::filesystem::path& path) {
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
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace tarvex
