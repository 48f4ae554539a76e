#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "apps/desktop/src/commands/switch_lock.hpp"
#include "engine/common/watched_lock.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::app::testing {

// A second command run in the middle of a first one: each `run_now` starts it
// on a thread of its own and returns once that run has ended or waits for a
// lock (the switch lock or a watched one), so the second command lands
// exactly there, or waits there for the first. Every run is joined when the
// object goes.
class SecondCommand {
 public:
  explicit SecondCommand(std::function<void()> command) : command_(std::move(command)) {
    set_switch_lock_contention_hook([this] { settle(); });
    engine::set_watched_lock_contention_hook([this] { settle(); });
  }
  SecondCommand(const SecondCommand&) = delete;
  SecondCommand& operator=(const SecondCommand&) = delete;
  ~SecondCommand() {
    for (std::thread& run : runs_) run.join();
    engine::set_watched_lock_contention_hook(nullptr);
    set_switch_lock_contention_hook(nullptr);
  }

  void run_now() {
    {
      const std::lock_guard guard(lock_);
      settled_ = false;
    }
    runs_.emplace_back([this] {
      command_();
      settle();
    });
    std::unique_lock lock(lock_);
    changed_.wait(lock, [this] { return settled_; });
  }
  std::size_t runs() const { return runs_.size(); }

 private:
  void settle() {
    const std::lock_guard guard(lock_);
    settled_ = true;
    changed_.notify_all();
  }

  std::function<void()> command_;
  std::vector<std::thread> runs_;  // the first command's thread alone
  std::mutex lock_;                // guards settled_; a leaf
  std::condition_variable changed_;
  bool settled_ = false;
};

// Runs the second command at the first one's reads of a state file: on the
// thread that builds this object, at each ask of the file's path (or only at
// the `only_at`-th one, counting from 1).
class AtStateFileReads {
 public:
  AtStateFileReads(engine::StateFile file, std::function<void()> command, std::size_t only_at = 0)
      : second_(std::move(command)) {
    engine::set_state_file_path_hook([this, file, only_at](engine::StateFile asked) {
      if (asked != file || std::this_thread::get_id() != first_) return;
      ++asks_;
      if (only_at == 0 || asks_ == only_at) second_.run_now();
    });
  }
  AtStateFileReads(const AtStateFileReads&) = delete;
  AtStateFileReads& operator=(const AtStateFileReads&) = delete;
  ~AtStateFileReads() { engine::set_state_file_path_hook({}); }

  std::size_t runs() const { return second_.runs(); }

 private:
  SecondCommand second_;
  const std::thread::id first_ = std::this_thread::get_id();
  std::size_t asks_ = 0;
};

}  // namespace tarvex::app::testing
