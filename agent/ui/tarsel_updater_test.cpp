#include "agent/ui/tarsel_updater.h"

#include <gtest/gtest.h>

#include "client/update/fake_updater_object.h"

namespace tarsel {
namespace {

TEST(TarselUpdaterTest, ClosingTheWindowChecksInTheBackgroundOnlyWhenAllowed) {
  struct Case {
    bool inProgress;
    bool automatic;
    bool checks;
  };
  for (const Case c : {Case{false, true, true}, Case{true, true, false}, Case{false, false, false},
                       Case{true, false, false}}) {
    orvanta::FakeUpdaterObject updater;
    updater.inProgress = c.inProgress;
    updater.checks = c.automatic;
    bool userInitiated = true;
    backgroundCheckOnClose(updater, userInitiated);
    EXPECT_EQ(updater.backgroundChecks, c.checks ? 1 : 0) << c.inProgress << c.automatic;
    EXPECT_EQ(userInitiated, !c.checks) << c.inProgress << c.automatic;
  }
}

}  // namespace
}  // namespace tarsel
