#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "apps/desktop/shell/posix/single_instance_socket.hpp"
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
using Clock = std::chrono::steady_clock;

constexpr std::size_t k_message_limit = 1024 * 1024;

// The holder's answers, each one line: the start was taken (its window is
// shown; the line of the holder's reply follows, when it has one), or the
// holder is ending and a later start must run itself once it is gone.
constexpr std::string_view k_taken = "ok";
constexpr std::string_view k_ending = "ending";

// How long the listener waits for the main loop to take a start.
constexpr std::chrono::seconds k_take_wait{10};
// How long a later start waits for the holder's answer (more than the
// listener's own waits).
constexpr std::chrono::seconds k_answer_wait{20};
// How long a later start keeps trying: a holder still starting or ending.
constexpr std::chrono::seconds k_holder_wait{60};

std::atomic<std::chrono::milliseconds::rep> g_message_limit_ms{5000};

std::filesystem::path lock_file(std::string_view name) { return engine::data_file(std::string(name) + ".lock"); }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Up to `lines` lines (without the last one's end), each ended by '\n' or by
// the end of the stream, of at most k_message_limit bytes; nothing when they
// are longer or not whole by `deadline`, however the sender paces its bytes.
std::optional<std::string> read_lines(int fd, Clock::time_point deadline, std::size_t lines) {
  std::string text;
  std::size_t ended = 0;
  char buffer[4096];
  while (text.size() < k_message_limit) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 60'000)));
    if (polled < 0 && errno != EINTR) return std::nullopt;
    if (polled <= 0) continue;
    const ssize_t got = ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    const std::size_t searched = text.size();
    text.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end = text.find('\n', searched); end != std::string::npos; end = text.find('\n', end + 1)) {
      if (++ended == lines) {
        text.resize(end);
        return text;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> read_line(int fd, Clock::time_point deadline) { return read_lines(fd, deadline, 1); }

// What the listener and the main loop share about handed-over starts; it
// outlives a guard whose tasks are still queued.
struct Handover {
  std::mutex lock;  // guards the members below
  std::condition_variable changed;
  bool ending = false;
  std::uint64_t posted = 0;
  std::uint64_t taken = 0;
  std::string reply;  // of the last start taken
};

class PosixGuard final : public SingleInstanceGuard {
 public:
  PosixGuard(UniqueFd lock, UniqueFd listener, MainLoop& loop, ForwardedStart on_forward, StartReply reply)
      : lock_(std::move(lock)),
        listener_(std::move(listener)),
        loop_(loop),
        on_forward_(std::move(on_forward)),
        reply_(std::move(reply)) {
    if (listener_) thread_ = std::thread([this] { serve(); });
  }

  ~PosixGuard() override {
    begin_quit();
    if (listener_) ::shutdown(listener_.get(), SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
  }

  void begin_quit() override {
    {
      std::lock_guard lock(handover_->lock);
      handover_->ending = true;
    }
    handover_->changed.notify_all();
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
      const Clock::time_point deadline = Clock::now() + instance_message_limit();
      ucred peer{};
      socklen_t size = sizeof(peer);
      if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) continue;
      const std::optional<std::string> line = read_line(client, deadline);
      const std::optional<Json> message = line ? json::parse_document(*line) : std::nullopt;
      if (!message || !message->is_object()) continue;
      std::vector<std::string> args;
      std::string cwd;
      if (const auto found = message->find("args"); found != message->end() && found->is_array()) {
        for (const Json& arg : *found) {
          if (arg.is_string()) args.push_back(arg.get<std::string>());
        }
      }
      if (const auto found = message->find("cwd"); found != message->end() && found->is_string()) {
        cwd = found->get<std::string>();
      }
      write_all(client, hand_over(std::move(args), std::move(cwd)));
    }
  }

  // Hands the start to the main loop and answers whether it took it: a start
  // queued behind the quit is never taken, so the holder answers "ending"
  // and the start runs itself once this instance is gone.
  std::string hand_over(std::vector<std::string> args, std::string cwd) {
    std::uint64_t ticket = 0;
    {
      std::lock_guard lock(handover_->lock);
      if (handover_->ending) return std::string(k_ending) + "\n";
      ticket = ++handover_->posted;
    }
    loop_.post([handover = handover_, on_forward = on_forward_, reply = reply_, ticket, args = std::move(args),
                cwd = std::move(cwd)]() mutable {
      std::string text = reply ? reply() : std::string();
      {
        std::lock_guard lock(handover->lock);
        if (handover->ending) return;
        handover->taken = ticket;
        handover->reply = std::move(text);
      }
      handover->changed.notify_all();
      if (on_forward) on_forward(std::move(args), std::move(cwd));
    });
    std::unique_lock lock(handover_->lock);
    handover_->changed.wait_for(lock, k_take_wait, [&] { return handover_->ending || handover_->taken >= ticket; });
    if (handover_->taken >= ticket) {
      return std::string(k_taken) + "\n" + (handover_->reply.empty() ? "" : handover_->reply + "\n");
    }
    return handover_->ending ? std::string(k_ending) + "\n" : std::string("busy\n");
  }

  UniqueFd lock_;
  UniqueFd listener_;
  MainLoop& loop_;
  ForwardedStart on_forward_;
  StartReply reply_;
  std::shared_ptr<Handover> handover_ = std::make_shared<Handover>();
  std::thread thread_;
};

struct HolderAnswer {
  std::string answer;  // empty when no holder of this user listens
  std::string reply;   // the line to print when the start was taken
};

// The holder's answer to this start's message, and the reply line after it;
// only a holder of this user is asked (its reply is printed).
HolderAnswer ask_holder(const InstanceSocket& socket, const std::string& message) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&socket.address), socket.length) != 0) return {};
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) return {};
  if (!write_all(fd.get(), message)) return {};
  const std::string text = read_lines(fd.get(), Clock::now() + k_answer_wait, 2).value_or(std::string());
  const std::size_t end = text.find('\n');
  if (end == std::string::npos) return {text, {}};
  return {text.substr(0, end), text.substr(end + 1)};
}

std::string start_message() {
  const Json message = {{"args", process_arguments()}, {"cwd", current_directory()}};
  return message.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

InstanceSocket instance_socket(std::string_view name) {
  // No file to go stale.
  std::uint64_t hash = 1469598103934665603ull;
  for (const unsigned char c : path_to_utf8(lock_file(name))) hash = (hash ^ c) * 1099511628211ull;
  char text[64];
  const int written = std::snprintf(text, sizeof(text), "tarvex-instance-%016llx", static_cast<unsigned long long>(hash));
  InstanceSocket socket;
  socket.address.sun_family = AF_UNIX;
  std::memcpy(socket.address.sun_path + 1, text, static_cast<std::size_t>(written));
  socket.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(written));
  return socket;
}

std::chrono::milliseconds instance_message_limit() { return std::chrono::milliseconds(g_message_limit_ms.load()); }

void set_instance_message_limit(std::chrono::milliseconds limit) { g_message_limit_ms.store(limit.count()); }

std::unique_ptr<SingleInstanceGuard> acquire_single_instance(std::string_view name, MainLoop& loop,
                                                             ForwardedStart on_forward, StartReply reply) {
  const std::filesystem::path lock_path = lock_file(name);
  std::error_code ignored;
  std::filesystem::create_directories(lock_path.parent_path(), ignored);
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  // Unguarded, a second start could run on the same data folder.
  if (!lock) {
    fatal_error("the single-instance lock " + path_to_utf8(lock_path) + " cannot be opened (" +
                std::strerror(errno) + "), so no other start on this data folder can be ruled out");
  }
  const InstanceSocket socket = instance_socket(name);
  std::string message;
  // The holder may still be starting, or ending: an ending one is waited for.
  const Clock::time_point give_up = Clock::now() + k_holder_wait;
  while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      fatal_error("the single-instance lock " + path_to_utf8(lock_path) + " cannot be taken (" +
                  std::strerror(errno) + "), so no other start on this data folder can be ruled out");
    }
    if (message.empty()) message = start_message();
    if (const HolderAnswer asked = ask_holder(socket, message); asked.answer == k_taken) {
      if (!asked.reply.empty()) std::cout << asked.reply << std::endl;
      end_process(0);
    }
    if (Clock::now() >= give_up) {
      fatal_error("the instance that holds " + path_to_utf8(lock_path) + " neither took this start nor ended within " +
                  std::to_string(k_holder_wait.count()) + " s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener && (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&socket.address), socket.length) != 0 ||
                   ::listen(listener.get(), 8) != 0)) {
    listener.close();
  }
  return std::make_unique<PosixGuard>(std::move(lock), std::move(listener), loop, std::move(on_forward),
                                      std::move(reply));
}

}  // namespace tarvex::shell
