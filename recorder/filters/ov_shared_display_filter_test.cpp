#include "recorder/filters/ov_shared_display_filter.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/x11/fake_display_list.h"

namespace kestrix {
namespace {

using platform::FakeDisplayList;

// The primary 1440 x 900 at the root origin; a second 1920 x 1080 to its right with aligned tops.
std::shared_ptr<FakeDisplayList> twoScreens() {
  return std::make_shared<FakeDisplayList>(std::vector<platform::DisplayInfo>{
      FakeDisplayList::display(3, {0, 0, 1440, 900}, /*primary=*/true),
      FakeDisplayList::display(7, {1440, 0, 1920, 1080}),
  });
}

class OVSharedDisplayFilterTest : public testing::Test {
 protected:
  std::shared_ptr<FakeDisplayList> displays_ = twoScreens();
  OVSharedDisplayFilter filter_{std::make_shared<ScreenLayout>(displays_)};
};

TEST_F(OVSharedDisplayFilterTest, WithoutADisplayEverythingPasses) {
  EXPECT_FALSE(filter_.isFilteringEnabled());
  EXPECT_TRUE(filter_.shouldLogMouseLocation(-5000, 99999));
  EXPECT_TRUE(filter_.shouldLogAccessibilityRect(ScreenRect{}));
  EXPECT_EQ(filter_.snapshot(), BoundsSnapshot{});
}

TEST_F(OVSharedDisplayFilterTest, TheSecondScreenShared) {
  filter_.setSharedDisplay(7);
  EXPECT_EQ(filter_.sharedDisplayID(), 7u);
  auto snapshot = filter_.snapshot();
  EXPECT_EQ(snapshot.mouseBounds, (ScreenRect{1440, -180, 1920, 1080}));
  // One conversion for points and rectangles: the second screen's top is level with the primary's.
  EXPECT_EQ(snapshot.accessibilityBounds, (ScreenRect{1440, 0, 1920, 1080}));

  struct Location {
    double x, y;
    bool logged;
  };
  const Location locations[] = {
      {1440, 0, true},     // left edge belongs to the display
      {3360, 0, false},    // right edge does not
      {1439.9, 0, false},  // on the primary
      {2000, -180, true},  // bottom edge
      {2000, 900, false},  // top edge
      {2000, -181, false},
  };
  for (const auto& l : locations)
    EXPECT_EQ(filter_.shouldLogMouseLocation(l.x, l.y), l.logged) << l.x << "," << l.y;

  struct Element {
    ScreenRect frame;
    bool logged;
  };
  const Element elements[] = {
      {{1500, 100, 200, 100}, true},    {{1300, 100, 200, 100}, true},  // reaches onto the shared screen
      {{100, 100, 200, 100}, false},                                    // primary only
      {{1500, 100, 0, 0}, false},                                       // an empty frame is refused
      {{1500, 1080, 50, 50}, false},                                    // just below the shared screen
      {{1440 - 50, 10, 50, 10}, false},                                 // touches the edge only
  };
  for (const auto& e : elements)
    EXPECT_EQ(filter_.shouldLogAccessibilityRect(e.frame), e.logged) << e.frame.x << "," << e.frame.y;

  // A click that passes the pointer test lands inside the accessibility bounds after the flip.
  ScreenLayout layout(displays_);
  auto flipped = layout.flippedScreenPoint(2000, -100);
  EXPECT_TRUE(snapshot.accessibilityBounds->contains(flipped.x, flipped.y));
}

TEST_F(OVSharedDisplayFilterTest, UnknownDisplayRefusesEverythingUntilCleared) {
  filter_.setSharedDisplay(99);
  EXPECT_TRUE(filter_.isFilteringEnabled());
  EXPECT_EQ(filter_.snapshot().mouseBounds, ScreenRect{});
  EXPECT_FALSE(filter_.shouldLogMouseLocation(0, 0));
  EXPECT_FALSE(filter_.shouldLogAccessibilityRect({0, 0, 100, 100}));

  filter_.setSharedDisplay(0);
  EXPECT_FALSE(filter_.isFilteringEnabled());
  EXPECT_TRUE(filter_.shouldLogMouseLocation(0, 0));

  filter_.setSharedDisplay(3);
  filter_.clear();
  EXPECT_FALSE(filter_.sharedDisplayID().has_value());
}

TEST_F(OVSharedDisplayFilterTest, LayoutIsTakenWhenTheDisplayIsSet) {
  filter_.setSharedDisplay(3);
  displays_->setDisplays({FakeDisplayList::display(3, {0, 0, 800, 600}, true)});
  EXPECT_TRUE(filter_.shouldLogMouseLocation(1000, 10));
  filter_.setSharedDisplay(3);
  EXPECT_FALSE(filter_.shouldLogMouseLocation(1000, 10));
}

TEST_F(OVSharedDisplayFilterTest, ChecksRaceSettingSafely) {
  std::atomic<bool> stop = false;
  std::thread checker([&] {
    while (!stop) {
      auto snapshot = filter_.snapshot();
      // A snapshot is whole: a display id always comes with both rectangles.
      EXPECT_EQ(snapshot.sharedDisplayID.has_value(), snapshot.mouseBounds.has_value());
      EXPECT_EQ(snapshot.sharedDisplayID.has_value(), snapshot.accessibilityBounds.has_value());
    }
  });
  for (int i = 0; i < 500; ++i)
    filter_.setSharedDisplay(i % 3 == 0 ? 0 : (i % 3 == 1 ? 3 : 7));
  stop = true;
  checker.join();
}

}  // namespace
}  // namespace kestrix
