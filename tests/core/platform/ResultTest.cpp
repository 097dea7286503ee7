/*
 * Exercises the success and failure sides of Result and Status: value, reason text, system error
 * number and move-only contents.
 */
#include "core/platform/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orv {
namespace {

Result<int> Half(int n) {
  if (n % 2 != 0)
    return Fail(std::to_string(n) + " is odd");
  return n / 2;
}

TEST(Result, CarriesTheValueOrTheCause) {
  const Result<int> even = Half(8);
  ASSERT_TRUE(even.ok());
  EXPECT_EQ(*even, 4);

  const Result<int> odd = Half(7);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.reason(), "7 is odd");
  // A failure made from text alone carries no system error number, which reads as 0.
  EXPECT_EQ(odd.systemError(), 0);
  EXPECT_EQ(odd.value_or(-1), -1);
}

TEST(Result, SystemFailureKeepsTheErrorNumberAndItsText) {
  const Status status = SystemFailure(ENOENT);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.systemError(), ENOENT);
  EXPECT_EQ(status.reason(), "No such file or directory");
  EXPECT_TRUE(Ok().ok());
}

TEST(Result, MovesAValueThatCannotBeCopied) {
  Result<std::unique_ptr<int>> held = std::make_unique<int>(3);
  ASSERT_TRUE(held.ok());
  // Calling value() on an rvalue lets the pointer be moved out, as unique_ptr has no copy.
  std::unique_ptr<int> taken = std::move(held).value();
  EXPECT_EQ(*taken, 3);
}

}  // namespace
}  // namespace orv
