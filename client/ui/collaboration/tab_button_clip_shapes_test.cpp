#include "client/ui/collaboration/tab_button_clip_shapes.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using O = TabButtonClipOrientation;

TEST(TabButtonClipShapesTest, EachDirectionRoundsItsOwnSide) {
  struct Case {
    const TabButtonClipShape& shape;
    TabButtonClipShape expected;
    int cornerBits;
  };
  const std::vector<Case> cases = {
      {clipShapeUp(), {4, 4, 0, 0, true}, 1 | 2},
      {clipShapeDown(), {0, 0, 4, 4, true}, 4 | 8},
      {clipShapeInnerUp(), {3, 3, 0, 0, true}, 1 | 2},
      {clipShapeInnerDown(), {0, 0, 3, 3, true}, 4 | 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.shape, c.expected);
    EXPECT_EQ(roundedCornerBits(c.shape), c.cornerBits);
    // Every shape is its own left-right mirror image, so right-to-left layouts draw it unchanged.
    EXPECT_EQ(c.shape.topLeft, c.shape.topRight);
    EXPECT_EQ(c.shape.bottomLeft, c.shape.bottomRight);
  }
}

TEST(TabButtonClipShapesTest, ConstantsAreMadeOnceEvenWhenFirstReadTogether) {
  std::vector<const TabButtonClipShape*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &clipShapeInnerDown(); });
  for (auto& thread : threads)
    thread.join();
  for (const auto* shape : seen)
    EXPECT_EQ(shape, &clipShapeInnerDown());
}

TEST(TabButtonClipShapesTest, EveryButtonGetsItsOwnMapsOfBothDirections) {
  auto first = tabButtonClipShapes();
  const auto second = tabButtonClipShapes();
  EXPECT_EQ(first.clipShape.at(O::up), clipShapeUp());
  EXPECT_EQ(first.clipShape.at(O::down), clipShapeDown());
  EXPECT_EQ(first.clipShapeInner.at(O::up), clipShapeInnerUp());
  EXPECT_EQ(first.clipShapeInner.at(O::down), clipShapeInnerDown());
  // Copies: changing one button's map touches neither the constants nor another button.
  first.clipShape[O::up].topLeft = 9;
  EXPECT_EQ(second.clipShape.at(O::up).topLeft, 4);
  EXPECT_EQ(clipShapeUp().topLeft, 4);
}

}  // namespace
}  // namespace orvanta
