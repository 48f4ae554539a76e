/*
 * Appends through a descriptor opened with O_APPEND, looping until the bytes are all written or a
 * write fails.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "apps/desktop/src/elevation/log_append.hpp"

namespace tarvex::app {

bool append_to_file(const std::filesystem::path& path, std::string_view bytes) noexcept {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = true;
  std::size_t done = 0;
  // Empty bytes skip the loop: the file is still created and the answer is true.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    // A write may take fewer bytes than asked, so the next one starts after those.
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return written;
}

}  // namespace tarvex::app
