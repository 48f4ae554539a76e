#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/tweaks/host/save_hook.hpp"

namespace tarvex::testing {

// Refuses the saves (replacements and removals) of each listed file from its
// `from`-th save on, counting from 1, as a program that opens the file just
// after a save holds it: the writers' test seam answers them as Windows
// answers a file held without delete sharing, on every thread. Nothing else
// is refused; one such object at a time, and none beside a HeldFile against
// saves.
class RefusedSaves {
 public:
  struct Rule {
    std::filesystem::path file;
    std::size_t from = 1;
  };

  explicit RefusedSaves(std::vector<Rule> rules) : rules_(std::move(rules)) {
    engine::set_save_hook([this](const std::filesystem::path& saved) -> Status {
      const std::lock_guard guard(lock_);
      for (const Rule& rule : rules_) {
        if (saved.lexically_normal() != rule.file.lexically_normal()) continue;
        if (++saves_[rule.file.lexically_normal()] >= rule.from) {
          return Error{"The process cannot access the file because it is being used by another process. (os error 32)"};
        }
      }
      return {};
    });
  }
  RefusedSaves(const RefusedSaves&) = delete;
  RefusedSaves& operator=(const RefusedSaves&) = delete;
  ~RefusedSaves() { engine::set_save_hook({}); }

  // How many saves of the file were tried, refused ones included.
  std::size_t saves(const std::filesystem::path& file) const {
    const std::lock_guard guard(lock_);
    const auto found = saves_.find(file.lexically_normal());
    return found == saves_.end() ? 0 : found->second;
  }

 private:
  std::vector<Rule> rules_;
  mutable std::mutex lock_;  // guards saves_; a leaf
  std::map<std::filesystem::path, std::size_t> saves_;
};

}  // namespace tarvex::testing
