#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

namespace tarvex::shell {

// The asynchronous runtime: a pool of worker threads for tasks and timers,
// and a separate pool for blocking jobs (dialogs, restore points, long
// system calls), so a job that blocks for minutes never starves the tasks.
//
// Every function is thread-safe. A task or job that throws is caught where
// it runs and reported on the standard error stream; nothing it throws
// reaches the caller. After stop() new tasks, jobs and timers are dropped.
class Runtime {
 public:
  using Task = std::function<void()>;
  using Clock = std::chrono::steady_clock;

  // Worker and blocking thread counts; 0 picks a size from the machine.
  explicit Runtime(std::size_t workers = 0, std::size_t blocking_threads = 0);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  // Runs the task on a worker thread.
  void spawn(Task task);

  // Runs the task on a worker thread once the delay has passed. Periodic
  // work re-arms itself from inside its task.
  void spawn_after(Clock::duration delay, Task task);

  // Runs the job on the blocking pool; the future gives its result. A task
  // may wait on it (that worker waits; the other workers go on).
  template <class Job>
  auto spawn_blocking(Job job) -> std::future<std::invoke_result_t<Job&>> {
    using R = std::invoke_result_t<Job&>;
    auto packaged = std::make_shared<std::packaged_task<R()>>(std::move(job));
    std::future<R> result = packaged->get_future();
    post_blocking([packaged] { (*packaged)(); });
    return result;
  }

  // Cancels pending timers, waits for running tasks and jobs, and joins the
  // threads. Called by the destructor; safe to call twice.
  void stop();

  boost::asio::io_context& worker_context() { return workers_; }

 private:
  void post_blocking(Task job);
  static void run_guarded(const Task& task) noexcept;

  boost::asio::io_context workers_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::vector<std::thread> worker_threads_;
  boost::asio::thread_pool blocking_;
  bool stopped_ = false;
};

}  // namespace tarvex::shell
