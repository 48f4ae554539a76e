/*
 * Runs tasks and timers on an io_context served by worker threads, and blocking jobs on a separate
 * pool. Both paths go through run_guarded, because an exception leaving a worker's thread function
 * would end the process. The work guard keeps idle workers inside run() until stop() releases
 * them.
 */
#include "apps/desktop/shell/runtime.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

#include <boost/asio/steady_timer.hpp>

namespace tarvex::shell {

Runtime::Runtime(std::size_t workers, std::size_t blocking_threads)
    : work_(boost::asio::make_work_guard(workers_)),
      blocking_(blocking_threads == 0 ? 8 : blocking_threads) {
  // hardware_concurrency may answer 0 when the count is unknown; the clamp turns that into 4, and
  // 32 into 16.
  if (workers == 0) workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 4, 16);
  worker_threads_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) {
    worker_threads_.emplace_back([this] { workers_.run(); });
  }
}

Runtime::~Runtime() { stop(); }

void Runtime::run_guarded(const Task& task) noexcept {
  try {
    task();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "task failed: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "task failed\n");
  }
}

void Runtime::spawn(Task task) {
  if (workers_.stopped()) return;
  boost::asio::post(workers_, [task = std::move(task)] { run_guarded(task); });
}

void Runtime::spawn_after(Clock::duration delay, Task task) {
  if (workers_.stopped()) return;
  auto timer = std::make_shared<boost::asio::steady_timer>(workers_, delay);
  // The handler holds the timer's shared_ptr, since destroying the timer would cancel the wait.
  timer->async_wait([timer, task = std::move(task)](const boost::system::error_code& error) {
    if (!error) run_guarded(task);
  });
}

void Runtime::post_blocking(Task job) {
  boost::asio::post(blocking_, [job = std::move(job)] { run_guarded(job); });
}

void Runtime::stop() {
  if (stopped_) return;
  stopped_ = true;
  work_.reset();
  workers_.stop();
  // Workers are joined while the blocking pool still runs, so a task waiting on a job's future can
  // get its result and finish.
  for (std::thread& thread : worker_threads_) {
    if (thread.joinable()) thread.join();
  }
  blocking_.stop();
  blocking_.join();
}

}  // namespace tarvex::shell
