// The Linux single-instance guard, held in this process, and the clients of
// its local socket.
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "apps/desktop/shell/posix/single_instance_socket.hpp"
#include "apps/desktop/shell/single_instance.hpp"
#include "engine/common/posix/unique_fd.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::shell {
namespace {

using engine::UniqueFd;
using tarvex::testing::ScopedEnv;
using tarvex::testing::TempDir;

constexpr std::string_view k_guard_name = "single-instance-test";

// Far above any limit the tests set; only a listener that never answers
// reaches it.
constexpr std::chrono::seconds k_hang_guard{20};

// Runs each task at once on the thread that posts it: the listener's.
class InlineLoop final : public MainLoop {
 public:
  void post(std::function<void()> task) override { task(); }
  int run() override { return 0; }
  void quit(int) override {}
  bool on_loop_thread() const override { return true; }
  void set_quit_signal_handler(std::function<void()>) override {}
};

class ScopedMessageLimit {
 public:
  explicit ScopedMessageLimit(std::chrono::milliseconds limit) : saved_(instance_message_limit()) {
    set_instance_message_limit(limit);
  }
  ~ScopedMessageLimit() { set_instance_message_limit(saved_); }

 private:
  std::chrono::milliseconds saved_;
};

UniqueFd connect_to_guard() {
  const InstanceSocket socket = instance_socket(k_guard_name);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd && ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&socket.address), socket.length) != 0) return {};
  return fd;
}

void send_text(int fd, std::string_view text) { (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

// What the listener answers until it hangs up, or until the hang guard.
std::string answer_of(int fd) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + k_hang_guard;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// A client of the same user that sends a byte well within each read's limit
// but never ends its message must not keep the listener from the next start.
TEST(SingleInstancePosix, AClientThatTricklesItsMessageIsDroppedAtTheLimitAndTheNextStartIsServed) {
  TempDir data;
  ScopedEnv appdata("APPDATA", data.path().string());
  const ScopedMessageLimit limit(std::chrono::milliseconds(300));
  InlineLoop loop;
  std::mutex forwarded_lock;  // guards forwarded
  std::vector<std::string> forwarded;
  const std::unique_ptr<SingleInstanceGuard> guard =
      acquire_single_instance(k_guard_name, loop, [&](std::vector<std::string> args, std::string cwd) {
        std::string line = cwd;
        for (const std::string& arg : args) line += " " + arg;
        std::lock_guard lock(forwarded_lock);
        forwarded.push_back(line);
      });

  UniqueFd trickler = connect_to_guard();
  ASSERT_TRUE(trickler);
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    while (!stop.load()) {
      send_text(trickler.get(), " ");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });

  // The whole message within the limit, in two pieces.
  UniqueFd next = connect_to_guard();
  ASSERT_TRUE(next);
  send_text(next.get(), R"({"args":["tarvex",)");
  send_text(next.get(), R"("--minimized"],"cwd":"/home"})" "\n");
  const std::string answer = answer_of(next.get());
  stop.store(true);
  trickle.join();

  EXPECT_EQ(answer, "ok\n");
  std::lock_guard lock(forwarded_lock);
  EXPECT_EQ(forwarded, std::vector<std::string>{"/home tarvex --minimized"});
}

// A start that reaches an ending instance is not taken (the main loop would
// never run it): the answer tells the start to wait and run itself.
TEST(SingleInstancePosix, AnEndingHolderTakesNoStartAndAnswersThatItIsEnding) {
  TempDir data;
  ScopedEnv appdata("APPDATA", data.path().string());
  InlineLoop loop;
  std::atomic<int> forwarded{0};
  const std::unique_ptr<SingleInstanceGuard> guard =
      acquire_single_instance(k_guard_name, loop, [&](std::vector<std::string>, std::string) { ++forwarded; });
  const std::string message = R"({"args":["tarvex"],"cwd":"/"})" "\n";
  for (const bool ending : {false, true}) {
    if (ending) guard->begin_quit();
    UniqueFd start = connect_to_guard();
    ASSERT_TRUE(start);
    send_text(start.get(), message);
    EXPECT_EQ(answer_of(start.get()), ending ? "ending\n" : "ok\n");
  }
  EXPECT_EQ(forwarded.load(), 1);
}

// A taken start prints the holder's reply (its page's address when it has
// no window to show): the line follows the answer.
TEST(SingleInstancePosix, ATakenStartGetsTheHoldersReplyLineAfterTheAnswer) {
  TempDir data;
  ScopedEnv appdata("APPDATA", data.path().string());
  InlineLoop loop;
  std::string reply = "http://127.0.0.1:9/#token=ab";
  const std::unique_ptr<SingleInstanceGuard> guard = acquire_single_instance(
      k_guard_name, loop, [](std::vector<std::string>, std::string) {}, [&] { return reply; });
  for (const auto& [text, answer] : {std::pair<std::string, std::string>{reply, "ok\n" + reply + "\n"}, {"", "ok\n"}}) {
    reply = text;
    UniqueFd start = connect_to_guard();
    ASSERT_TRUE(start);
    send_text(start.get(), R"({"args":["tarvex"],"cwd":"/"})" "\n");
    EXPECT_EQ(answer_of(start.get()), answer);
  }
}

}  // namespace
}  // namespace tarvex::shell
