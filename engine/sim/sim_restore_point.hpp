#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/restore_point.hpp"

namespace tarvex::engine {

// Simulated System Restore: protection on the Windows drive can be switched
// off, the process may lack administrator rights, and a status can be forced.
class SimRestorePoints final : public RestorePointApi {
 public:
  struct Point {
    std::int64_t sequence = 0;
    std::string description;  // UTF-8
    bool operator==(const Point&) const = default;
  };

  RestorePointAnswer set_restore_point(std::u16string_view description) override;

  void set_protection(bool on);
  void set_elevated(bool elevated);
  // Every request answers FALSE with this status until cleared.
  void set_failing(std::optional<std::uint32_t> status);

  bool protection() const;
  // Every description asked for, in order, whatever was answered.
  std::vector<std::u16string> requests() const;
  std::vector<Point> points() const;

 private:
  mutable std::mutex state_mutex_;
  bool protection_ = true;
  bool elevated_ = true;
  std::optional<std::uint32_t> failing_;
  std::vector<std::u16string> requests_;
  std::vector<Point> points_;
};

}  // namespace tarvex::engine
