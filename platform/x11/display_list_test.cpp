#include "platform/x11/display_list.h"

#include <gtest/gtest.h>

#include "platform/x11/fake_display_list.h"

namespace platform {
namespace {

std::vector<uint32_t> ids(const std::vector<DisplayInfo>& displays) {
  std::vector<uint32_t> result;
  for (const auto& d : displays)
    result.push_back(d.id);
  return result;
}

TEST(DisplayListTest, PrimaryMovesToFrontOthersKeepOrder) {
  struct Case {
    std::vector<DisplayInfo> displays;
    std::vector<uint32_t> expected;
  };
  std::vector<Case> cases = {
      {{}, {}},
      {{FakeDisplayList::display(1, {0, 0, 10, 10})}, {1}},
      {{FakeDisplayList::display(1, {0, 0, 10, 10}), FakeDisplayList::display(2, {10, 0, 10, 10}),
        FakeDisplayList::display(3, {20, 0, 10, 10}, true)},
       {3, 1, 2}},
      {{FakeDisplayList::display(1, {0, 0, 10, 10}), FakeDisplayList::display(2, {10, 0, 10, 10})}, {1, 2}},
  };
  for (auto& c : cases) {
    orderPrimaryFirst(c.displays);
    EXPECT_EQ(ids(c.displays), c.expected);
  }
}

TEST(DisplayListTest, RectIntersection) {
  Rect screen{0, 0, 100, 50};
  EXPECT_EQ(screen.intersected({90, 40, 20, 20}), (Rect{90, 40, 10, 10}));
  EXPECT_TRUE(screen.intersected({100, 0, 10, 10}).isEmpty());
  EXPECT_TRUE(screen.intersected({-20, 0, 10, 10}).isEmpty());
}

}  // namespace
}  // namespace platform
