#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "engine/common/environment.hpp"

namespace tarvex::testing {

// The first seed of a property test's draws: TARVEX_PROPERTY_SEED, "random"
// for a random one, 1 by default so that CI draws the same every time.
inline std::uint64_t property_seed() {
  const std::optional<std::string> text = environment_variable("TARVEX_PROPERTY_SEED");
  if (text == std::optional<std::string>("random")) return std::random_device()();
  if (!text || text->empty()) return 1;
  return std::strtoull(text->c_str(), nullptr, 10);
}

// How many draws a property test makes: the environment variable `name`, or
// `fallback` when it is unset.
inline std::uint64_t property_count(const char* name, std::uint64_t fallback) {
  const std::optional<std::string> text = environment_variable(name);
  if (!text || text->empty()) return fallback;
  return std::strtoull(text->c_str(), nullptr, 10);
}

}  // namespace tarvex::testing
