#pragma once

#include <optional>
#include <string>

namespace tarvex::testing {

// Sets (or, with nothing, unsets) one environment variable for a test's
// lifetime and puts the old value back after it.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

void set_env(const std::string& name, const std::optional<std::string>& value);

}  // namespace tarvex::testing
