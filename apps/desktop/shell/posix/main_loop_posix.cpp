/*
 * Implements the main loop on one Boost.Asio io_context, so posted tasks, the quit and the signal
 * callback run on the thread inside run(). quit() is itself a posted task: work queued before it
 * still runs, work queued behind it does not.
 */
#include <atomic>
#include <csignal>
#include <optional>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>

#include "apps/desktop/shell/main_loop.hpp"

namespace tarvex::shell {
namespace {

namespace asio = boost::asio;

class PosixMainLoop final : public MainLoop {
 public:
  // The constructing thread counts as the loop thread, so run() belongs on it; the work guard
  // keeps run() from returning while the queue is empty.
  PosixMainLoop() : owner_(std::this_thread::get_id()), work_(asio::make_work_guard(io_)) {}

  void post(std::function<void()> task) override { asio::post(io_, std::move(task)); }

  int run() override {
    io_.restart();
    io_.run();
    return code_.load();
  }

  void quit(int code) override {
    asio::post(io_, [this, code] {
      // Stored before stop(), so run() returns this code.
      code_.store(code);
      work_.reset();
      signals_.reset();
      io_.stop();
    });
  }

  bool on_loop_thread() const override { return std::this_thread::get_id() == owner_; }

  void set_quit_signal_handler(std::function<void()> handler) override {
    handler_ = std::move(handler);
    signals_.emplace(io_, SIGINT, SIGTERM);
    signals_->async_wait([this](const boost::system::error_code& error, int) {
      // Resetting the signal set cancels a pending wait, which then reports an error and must not
      // call the handler.
      if (error) return;
      // One delivery; a second signal then ends the process the default way.
      asio::post(io_, [this] { signals_.reset(); });
      if (handler_) handler_();
    });
  }

 private:
  std::thread::id owner_;
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::optional<asio::signal_set> signals_;
  std::function<void()> handler_;
  std::atomic<int> code_{0};
};

}  // namespace

std::unique_ptr<MainLoop> make_main_loop(std::string_view) { return std::make_unique<PosixMainLoop>(); }

}  // namespace tarvex::shell
