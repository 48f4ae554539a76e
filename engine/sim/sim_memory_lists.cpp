/*
 * Plays the system's memory figures and memory-list commands from plain fields, so a caller can be
 * run through success and failure without touching real memory. The setters arrange elevation,
 * figures and failures, the overridden calls answer from them, and the two command logs tell
 * afterwards what happened. One mutex guards all of this state.
 */
#include "engine/sim/sim_memory_lists.hpp"

namespace tarvex::engine {
namespace {

constexpr std::uint64_t k_mb = 1048576;

}  // namespace

SimMemoryLists::SimMemoryLists() : available_mb_(8192), total_mb_(16384), cache_mb_(1024) {}

// The answer follows the present elevation, not the privilege: after enabling, then
// set_elevated(false), this returns false while commands still pass the privilege check.
bool SimMemoryLists::enable_profile_privilege() {
  std::lock_guard lock(state_mutex_);
  if (elevated_) privilege_enabled_ = true;
  return elevated_;
}

std::optional<std::int32_t> SimMemoryLists::send_memory_list_command(MemoryListCommand command) {
  std::lock_guard lock(state_mutex_);
  if (entry_point_missing_) return std::nullopt;
  // Logged after the entry point check but before the others, so a refused command is in sent_ and
  // not in done_. Without the privilege, a command set to fail still answers
  // k_status_privilege_not_held.
  sent_.push_back(command);
  if (!privilege_enabled_) return k_status_privilege_not_held;
  if (failing_.contains(command)) return k_status_failed;
  done_.push_back(command);
  return 0;
}

std::optional<MemoryStatus> SimMemoryLists::memory_status() {
  std::lock_guard lock(state_mutex_);
  if (status_failing_) return std::nullopt;
  // Held in MB, answered in bytes: 8192 MB gives 8589934592.
  return MemoryStatus{available_mb_ * k_mb, total_mb_ * k_mb};
}

std::optional<std::uint64_t> SimMemoryLists::system_cache_bytes() {
  std::lock_guard lock(state_mutex_);
  if (!cache_mb_) return std::nullopt;
  return *cache_mb_ * k_mb;
}

void SimMemoryLists::set_elevated(bool elevated) {
  std::lock_guard lock(state_mutex_);
  elevated_ = elevated;
}

void SimMemoryLists::set_memory_mb(std::uint64_t available_mb, std::uint64_t total_mb) {
  std::lock_guard lock(state_mutex_);
  available_mb_ = available_mb;
  total_mb_ = total_mb;
}

void SimMemoryLists::set_status_failing(bool failing) {
  std::lock_guard lock(state_mutex_);
  status_failing_ = failing;
}

void SimMemoryLists::set_system_cache_mb(std::optional<std::uint64_t> cache_mb) {
  std::lock_guard lock(state_mutex_);
  cache_mb_ = cache_mb;
}

void SimMemoryLists::set_entry_point_missing(bool missing) {
  std::lock_guard lock(state_mutex_);
  entry_point_missing_ = missing;
}

void SimMemoryLists::set_command_failing(MemoryListCommand command, bool failing) {
  std::lock_guard lock(state_mutex_);
  if (failing) {
    failing_.insert(command);
  } else {
    failing_.erase(command);
  }
}

bool SimMemoryLists::privilege_enabled() const {
  std::lock_guard lock(state_mutex_);
  return privilege_enabled_;
}

std::vector<MemoryListCommand> SimMemoryLists::commands_sent() const {
  std::lock_guard lock(state_mutex_);
  return sent_;
}

std::vector<MemoryListCommand> SimMemoryLists::commands_done() const {
  std::lock_guard lock(state_mutex_);
  return done_;
}

}  // namespace tarvex::engine
