#include "base/synchronized.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace orvanta {
namespace {

// Runs an action when destroyed.
struct OnRelease {
  explicit OnRelease(std::function<void()> onRelease) : action(std::move(onRelease)) {}
  OnRelease(const OnRelease&) = delete;
  ~OnRelease() { action(); }
  std::function<void()> action;
};

TEST(SynchronizedTest, ReplacedValueIsReleasedOutsideTheLock) {
  Synchronized<std::shared_ptr<OnRelease>> slot;
  std::shared_ptr<OnRelease> seenDuringRelease = std::make_shared<OnRelease>([] {});
  slot.set(std::make_shared<OnRelease>([&] {
    // Reading the slot from the old value's destructor must not deadlock; it already holds the new value.
    seenDuringRelease = slot.get();
  }));
  auto replacement = std::make_shared<OnRelease>([] {});
  slot.set(replacement);
  EXPECT_EQ(seenDuringRelease, replacement);
  EXPECT_EQ(slot.get(), replacement);
}

}  // namespace
}  // namespace orvanta
