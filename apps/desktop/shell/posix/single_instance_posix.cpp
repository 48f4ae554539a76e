#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>

#include "apps/desktop/shell/process_exit.hpp"
#include "apps/desktop/shell/process_info.hpp"
#include "apps/desktop/shell/responder.hpp"
#include "apps/desktop/shell/single_instance.hpp"
#include "engine/common/posix/unique_fd.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/tweaks/host/data_folder.hpp"

namespace tarvex::shell {
namespace {

using engine::UniqueFd;

constexpr std::size_t k_message_limit = 1024 * 1024;

// An abstract-namespace socket (no file to go stale), named after the lock
// file so guards in different data folders do not meet.
sockaddr_un socket_address(const std::string& lock_path, socklen_t& length) {
  std::uint64_t hash = 1469598103934665603ull;
  for (const unsigned char c : lock_path) hash = (hash ^ c) * 1099511628211ull;
  char name[64];
  const int written = std::snprintf(name, sizeof(name), "tarvex-instance-%016llx", static_cast<unsigned long long>(hash));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name, static_cast<std::size_t>(written));
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(written));
  return address;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string read_line(int fd) {
  std::string text;
  char buffer[4096];
  while (text.size() < k_message_limit) {
    const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.find('\n') != std::string::npos) break;
  }
  return text.substr(0, text.find('\n'));
}

class PosixGuard final : public SingleInstanceGuard {
 public:
  PosixGuard(int lock_fd, int listen_fd, MainLoop& loop, ForwardedStart on_forward)
      : lock_(lock_fd), listener_(listen_fd), loop_(loop), on_forward_(std::move(on_forward)) {
    if (listener_) thread_ = std::thread([this] { serve(); });
  }

  ~PosixGuard() override {
    if (listener_) ::shutdown(listener_.get(), SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
  }

 private:
  void serve() {
    while (true) {
      const int client = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      UniqueFd connection(client);
      ucred peer{};
      socklen_t size = sizeof(peer);
      if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) continue;
      timeval timeout{5, 0};
      ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
      const Json message = json::parse_document(read_line(client)).value_or(Json());
      std::vector<std::string> args;
      std::string cwd;
      if (message.is_object()) {
        if (const auto found = message.find("args"); found != message.end() && found->is_array()) {
          for (const Json& arg : *found) {
            if (arg.is_string()) args.push_back(arg.get<std::string>());
          }
        }
        if (const auto found = message.find("cwd"); found != message.end() && found->is_string()) {
          cwd = found->get<std::string>();
        }
      }
      loop_.post([this, args = std::move(args), cwd = std::move(cwd)]() mutable {
        if (on_forward_) on_forward_(std::move(args), std::move(cwd));
      });
      write_all(client, "ok\n");
    }
  }

  UniqueFd lock_;
  UniqueFd listener_;
  MainLoop& loop_;
  ForwardedStart on_forward_;
  std::thread thread_;
};

[[noreturn]] void forward_and_exit(const sockaddr_un& address, socklen_t length) {
  Json message = {{"args", process_arguments()}, {"cwd", current_directory()}};
  const std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  // The first instance may still be starting: give it a few seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd && ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0) {
      timeval timeout{5, 0};
      ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
      if (write_all(fd.get(), text)) read_line(fd.get());
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  end_process(0);
}

}  // namespace

std::unique_ptr<SingleInstanceGuard> acquire_single_instance(std::string_view name, MainLoop& loop,
                                                             ForwardedStart on_forward) {
  const std::filesystem::path lock_path = engine::data_file(std::string(name) + ".lock");
  std::error_code ignored;
  std::filesystem::create_directories(lock_path.parent_path(), ignored);
  const int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  socklen_t length = 0;
  const sockaddr_un address = socket_address(path_to_utf8(lock_path), length);
  if (lock_fd < 0) {
    // No lock can be taken here: run unguarded rather than not at all.
    return std::make_unique<PosixGuard>(-1, -1, loop, std::move(on_forward));
  }
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_fd);
    forward_and_exit(address, length);
  }
  int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd >= 0 && (::bind(listen_fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
                         ::listen(listen_fd, 8) != 0)) {
    ::close(listen_fd);
    listen_fd = -1;
  }
  return std::make_unique<PosixGuard>(lock_fd, listen_fd, loop, std::move(on_forward));
}

}  // namespace tarvex::shell
