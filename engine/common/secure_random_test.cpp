#include "engine/common/secure_random.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(SecureRandom, FillsBuffersOfAnySizeWithFreshBytes) {
  std::array<std::uint8_t, 16> first{};
  std::array<std::uint8_t, 16> second{};
  ASSERT_TRUE(fill_secure_random(first));
  ASSERT_TRUE(fill_secure_random(second));
  EXPECT_NE(first, second);
  EXPECT_NE(first, (std::array<std::uint8_t, 16>{}));

  std::vector<std::uint8_t> large(1 << 20, 0);
  ASSERT_TRUE(fill_secure_random(large));
  std::size_t zeros = 0;
  for (const std::uint8_t byte : large) zeros += byte == 0 ? 1 : 0;
  // About 1/256 of the bytes are zero; a short fill would leave a long run.
  EXPECT_LT(zeros, large.size() / 64);

  EXPECT_TRUE(fill_secure_random({}));
}

}  // namespace
}  // namespace tarvex
