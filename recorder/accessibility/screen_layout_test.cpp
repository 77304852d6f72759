#include "recorder/accessibility/screen_layout.h"

#include <gtest/gtest.h>

#include "platform/x11/fake_display_list.h"

namespace kestrix {
namespace {

using platform::FakeDisplayList;

// The primary monitor 1440 x 900 at the root origin; a second one 1920 x 1080 to its right, tops aligned.
std::shared_ptr<FakeDisplayList> twoScreens() {
  return std::make_shared<FakeDisplayList>(std::vector<platform::DisplayInfo>{
      FakeDisplayList::display(7, {1440, 0, 1920, 1080}),
      FakeDisplayList::display(3, {0, 0, 1440, 900}, /*primary=*/true),
  });
}

TEST(ScreenLayout, DisplaysInTheWindowSystemSpace) {
  ScreenLayout layout(twoScreens());
  auto screens = layout.screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0], (Screen{3, {0, 0, 1440, 900}}));
  // Its bottom lies 180 below the primary's bottom.
  EXPECT_EQ(screens[1], (Screen{7, {1440, -180, 1920, 1080}}));

  // A primary that is not at the root origin is the origin all the same.
  auto shifted = ScreenLayout::screensFromDisplays({FakeDisplayList::display(1, {100, 50, 800, 600}, true),
                                                    FakeDisplayList::display(2, {900, 0, 400, 300})});
  EXPECT_EQ(shifted[0].frame, (ScreenRect{0, 0, 800, 600}));
  EXPECT_EQ(shifted[1].frame, (ScreenRect{800, 350, 400, 300}));
  EXPECT_TRUE(ScreenLayout(nullptr).screens().empty());
}

TEST(ScreenLayout, PointsAreFlippedAgainstThePrimaryHeight) {
  struct Case {
    double x, y;
    ScreenPoint flipped;
  };
  ScreenLayout single(std::make_shared<FakeDisplayList>(
      std::vector<platform::DisplayInfo>{FakeDisplayList::display(1, {0, 0, 1440, 900}, true)}));
  const Case singleCases[] = {
      {100, 100, {100, 799}}, {0, 0, {0, 899}}, {1440, 100, {0, 0}},  // the right edge lies outside the frame
      {100, 900, {0, 0}},     {-1, 5, {0, 0}},
  };
  for (const auto& c : singleCases)
    EXPECT_EQ(single.flippedScreenPoint(c.x, c.y), c.flipped) << c.x << "," << c.y;

  ScreenLayout two(twoScreens());
  const Case twoCases[] = {
      {100, 100, {100, 799}},
      {1500, 100, {1500, 799}},   // same height above the primary's bottom, same flip
      {1500, -100, {1500, 999}},  // below the primary: on the second screen only
      {1500, 899, {1500, 0}},
      {1500, 950, {0, 0}},  // above the second screen's top (900 = its top in this space)
  };
  for (const auto& c : twoCases)
    EXPECT_EQ(two.flippedScreenPoint(c.x, c.y), c.flipped) << c.x << "," << c.y;
}

TEST(ScreenLayout, RectanglesUseTheSameConversionAsPoints) {
  ScreenLayout layout(twoScreens());
  auto screens = layout.screens();
  EXPECT_EQ(layout.accessibilityRect(screens[0].frame), (ScreenRect{0, 0, 1440, 900}));
  // The second screen reaches 180 below the primary: its top is at 0 in the accessibility space as well.
  EXPECT_EQ(layout.accessibilityRect(screens[1].frame), (ScreenRect{1440, 0, 1920, 1080}));
  // Every point of a screen lands inside that screen's accessibility rectangle.
  for (const auto& screen : screens) {
    auto rect = layout.accessibilityRect(screen.frame);
    for (auto [x, y] : {std::pair{screen.frame.x, screen.frame.y},
                        std::pair{screen.frame.maxX() - 1, screen.frame.maxY() - 1}}) {
      auto point = layout.flippedScreenPoint(x, y);
      EXPECT_TRUE(rect.contains(point.x, point.y)) << x << "," << y;
    }
  }
  EXPECT_EQ(ScreenLayout::accessibilityRect({}, ScreenRect{5, 10, 20, 30}), (ScreenRect{5, 0, 20, 30}));
}

}  // namespace
}  // namespace kestrix
