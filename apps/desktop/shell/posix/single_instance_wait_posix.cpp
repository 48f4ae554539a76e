/*
 * Polls the guard's lock file until its exclusive flock can be taken or the limit passes; the
 * probe's lock is dropped at once, so the caller does not hold it on return.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "apps/desktop/shell/single_instance_wait.hpp"
#include "engine/tweaks/host/data_folder.hpp"

namespace tarvex::shell {

bool wait_until_single_instance_free(std::string_view name, std::chrono::milliseconds limit) {
  // The same lock file as the guard's.
  const std::filesystem::path lock_path = engine::data_file(std::string(name) + ".lock");
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const int fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;  // no lock file: nobody ever held it here
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    if (free) return true;
    // Checked after the probe, so a zero limit still tries once; 250 ms gives probes at about 0,
    // 100, 200 and 300 ms.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace tarvex::shell
