#include "recorder/app/accessibility_system_events.h"

#include <gtest/gtest.h>

#include "recorder/service/fake_system_events.h"

namespace kestrix {
namespace {

TEST(CombinedSystemEventsTest, EverySourceReachesTheHandlerUntilTheSubscriptionEnds) {
  auto screen = std::make_shared<FakeSystemEvents>();
  auto power = std::make_shared<FakeSystemEvents>();
  CombinedSystemEvents combined({screen, nullptr, power});
  std::vector<SystemEvent::Kind> seen;
  auto subscription = combined.subscribe([&](const SystemEvent& event) { seen.push_back(event.kind); });
  screen->post({SystemEvent::Kind::screenLocked, {}});
  power->post({SystemEvent::Kind::willSleep, {}});
  EXPECT_EQ(seen,
            (std::vector<SystemEvent::Kind>{SystemEvent::Kind::screenLocked, SystemEvent::Kind::willSleep}));
  subscription.reset();
  EXPECT_EQ(screen->subscribers(), 0u);
  EXPECT_EQ(power->subscribers(), 0u);
}

}  // namespace
}  // namespace kestrix
