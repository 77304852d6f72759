#include "client/media/input/rc_mouse_event.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "client/media/input/input_test_fixture.h"

namespace orvanta {
namespace {

using Calls = std::vector<std::string>;

class RCMouseEventTest : public testing::Test, protected test::OVIOFixture {};

TEST_F(RCMouseEventTest, CommandsLandOnTheirDisplay) {
  static constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* what;
    std::function<std::unique_ptr<ExecutableMouseEvent>()> make;
    uint32_t display;
    Calls expected;
  };
  const Case cases[] = {
      {"left down on the second display",
       [] { return std::make_unique<RCMouseLeftDownEvent>(10, 20); },
       2,
       {"move 1450,20", "button 1 down"}},
      {"left up",
       [] { return std::make_unique<RCMouseLeftUpEvent>(10, 20); },
       2,
       {"move 1450,20", "button 1 up"}},
      {"move on the first display",
       [] { return std::make_unique<RCMouseMoveEvent>(5.4, 6.6); },
       1,
       {"move 5,7"}},
      {"drag", [] { return std::make_unique<RCMouseLeftDraggedEvent>(1, 2); }, 2, {"move 1441,2"}},
      {"double click",
       [] { return std::make_unique<RCMouseLeftDoubleClickEvent>(0, 0); },
       2,
       {"move 1440,0", "button 1 down", "move 1440,0", "button 1 up", "move 1440,0", "button 1 down",
        "move 1440,0", "button 1 up"}},
      {"right double click",
       [] { return std::make_unique<RCMouseRightDoubleClickEvent>(0, 0); },
       1,
       {"move 0,0", "button 3 down", "move 0,0", "button 3 up", "move 0,0", "button 3 down", "move 0,0",
        "button 3 up"}},
      {"right down",
       [] { return std::make_unique<RCMouseRightDownEvent>(3, 4); },
       1,
       {"move 3,4", "button 3 down"}},
      {"right up",
       [] { return std::make_unique<RCMouseRightUpEvent>(3, 4); },
       1,
       {"move 3,4", "button 3 up"}},
      {"middle down",
       [] { return std::make_unique<RCMouseMiddleDownEvent>(3, 4); },
       1,
       {"move 3,4", "button 2 down"}},
      {"middle up",
       [] { return std::make_unique<RCMouseMiddleUpEvent>(3, 4); },
       1,
       {"move 3,4", "button 2 up"}},
      {"an unknown display counts from the origin, unclamped",
       [] { return std::make_unique<RCMouseLeftDownEvent>(-5, 2000); },
       77,
       {"move -5,2000", "button 1 down"}},
      // The channel stores the message's amounts negated; the wheel moves by their negation.
      {"wheel dy -3 scrolls three lines up",
       [] { return std::make_unique<RCMouseWheelEvent>(9, 9, 0, -3); },
       2,
       {"scroll up=3 left=0"}},
      {"wheel dx 2 scrolls right",
       [] { return std::make_unique<RCMouseWheelEvent>(9, 9, 2, 0); },
       2,
       {"scroll up=0 left=-2"}},
      {"huge amounts are clamped to 32 bits",
       [] { return std::make_unique<RCMouseWheelEvent>(0, 0, -kMax, kMax); },
       2,
       {"scroll up=-2147483647 left=2147483647"}},
  };
  for (const auto& c : cases) {
    injector->clear();
    c.make()->execute(*ovio, c.display, 0);
    EXPECT_EQ(injector->calls(), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace orvanta
