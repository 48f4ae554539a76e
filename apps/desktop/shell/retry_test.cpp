/*
 * Runs retry over a table of limits and success points, comparing both its answer and the number
 * of calls it made.
 */
#include "apps/desktop/shell/retry.hpp"

#include <gtest/gtest.h>

namespace tarvex::shell {
namespace {

TEST(Retry, CallsUntilTheFirstSuccessAndGivesUpAfterTheLastAttempt) {
  const struct {
    int attempts;
    int succeeds_on;  // 0: never
    bool answer;
    int calls;
  } rows[] = {
      {5, 1, true, 1}, {5, 3, true, 3}, {5, 5, true, 5}, {5, 0, false, 5}, {1, 0, false, 1}, {0, 0, false, 1},
  };
  for (const auto& row : rows) {
    int calls = 0;
    // The count is raised before the comparison, so it is 1 on the first call and a succeeds_on of
    // 0 never matches.
    const bool answer = retry(row.attempts, std::chrono::milliseconds(1), [&] { return ++calls == row.succeeds_on; });
    EXPECT_EQ(answer, row.answer) << row.attempts << " " << row.succeeds_on;
    EXPECT_EQ(calls, row.calls) << row.attempts << " " << row.succeeds_on;
  }
}

}  // namespace
}  // namespace tarvex::shell
