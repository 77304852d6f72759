#include "base/expected.h"

#include <memory>
#include <variant>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

struct Shape {
  virtual ~Shape() = default;
};
struct Square final : Shape {};

Expected<std::string> nameOf(int number) {
  if (number < 0)
    return Error{"negative: " + std::to_string(number), 22};
  return std::to_string(number);
}

TEST(ExpectedTest, HoldsEitherTheValueOrTheError) {
  auto made = nameOf(7);
  ASSERT_TRUE(made);
  EXPECT_EQ(made.value(), "7");
  EXPECT_EQ(made->size(), 1u);
  EXPECT_THROW((void)made.error(), std::bad_variant_access);

  auto failed = nameOf(-3);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "negative: -3");
  EXPECT_EQ(failed.error().code, 22);
  EXPECT_THROW((void)failed.value(), std::bad_variant_access);
}

// Callers that try again keep one outcome and overwrite it: it must say what the last attempt did.
TEST(ExpectedTest, AnOverwrittenOutcomeIsTheLastOne) {
  Expected<std::string> outcome = Error{"first", 1};
  outcome = std::string("second");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, "second");
  outcome = Error{"third", 3};
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message, "third");
  EXPECT_EQ(outcome.error().code, 3);

  Expected<void> done;
  done = Error{"late"};
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message, "late");
}

TEST(ExpectedTest, MovesAValueThatCannotBeCopiedAndConvertsItToItsBase) {
  auto square = std::make_unique<Square>();
  auto* address = square.get();
  Expected<std::unique_ptr<Shape>> made = std::move(square);
  ASSERT_TRUE(made);

  std::unique_ptr<Shape> taken = *std::move(made);
  EXPECT_EQ(taken.get(), address);

  Expected<std::shared_ptr<Shape>> shared = std::make_shared<Square>();
  EXPECT_NE(std::move(shared).value_or(nullptr), nullptr);
}

TEST(ExpectedTest, FallsBackOnlyWhenTheOperationFailed) {
  EXPECT_EQ(nameOf(12).value_or("none"), "12");
  EXPECT_EQ(nameOf(-1).value_or("none"), "none");
}

TEST(ExpectedTest, AnOperationWithoutValueSaysOnlyWhetherItFailed) {
  Expected<void> done;
  EXPECT_TRUE(done);
  Expected<void> refused = Error{"refused"};
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "refused");
  EXPECT_EQ(refused.error().code, 0);
}

}  // namespace
}  // namespace orvanta
