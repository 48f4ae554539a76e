#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/common/posix/unique_fd.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/save_hook.hpp"

namespace tarvex::engine {
namespace {

Error os_error(int code) { return Error{std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"}; }

Status write_and_rename(UniqueFd& file, const std::filesystem::path& temp, const std::filesystem::path& path,
                        std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (n == 0) return Error{"failed to write whole buffer"};
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(file.get()) != 0) return os_error(errno);
  if (file.close() != 0) return os_error(errno);
  if (Status refused = save_hook_verdict(path); !refused) return refused;
  if (::rename(temp.c_str(), path.c_str()) != 0) return os_error(errno);
  return {};
}

Status write_in_place(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return os_error(ec.value());
  }
  const std::filesystem::path temp = atomic_temp_path(path);
  UniqueFd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (file.get() < 0) return os_error(errno);
  // From here on a failure removes the temporary file again.
  const Status status = write_and_rename(file, temp, path, bytes);
  if (!status) ::unlink(temp.c_str());
  return status;
}

}  // namespace

Status write_atomic(const std::filesystem::path& path, std::string_view bytes) {
  const Status written = write_in_place(path, bytes);
  if (!written) return unsaved_file_error(path, "written", written.error());
  return {};
}

}  // namespace tarvex::engine
