#include "client/network/network_monitor.h"

#include <gtest/gtest.h>

#include "platform/netpath/fake_network_path_monitor.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using platform::FakeNetworkPathMonitor;

class NetworkMonitorTest : public testing::Test {
 protected:
  NetworkMonitorTest() {
    auto fake = std::make_unique<FakeNetworkPathMonitor>();
    fake_ = fake.get();
    monitor_ = std::make_unique<NetworkMonitor>(std::move(fake));
  }

  FakeNetworkPathMonitor* fake_;
  std::unique_ptr<NetworkMonitor> monitor_;
};

TEST_F(NetworkMonitorTest, StateFollowsEveryPathAndIsPublishedEachTime) {
  std::vector<NetworkConnectionState> states;
  std::vector<std::optional<platform::NetworkPath>> paths;
  auto stateSubscription =
      monitor_->networkStatePublisher().sink([&](NetworkConnectionState s) { states.push_back(s); });
  auto pathSubscription = monitor_->currentPathPublisher().sink([&](const auto& p) { paths.push_back(p); });
  EXPECT_EQ(monitor_->status(), platform::NetworkPathStatus::requiresConnection);
  EXPECT_TRUE(monitor_->isReachableOnCellular());
  monitor_->startMonitoring();
  fake_->emit(FakeNetworkPathMonitor::satisfied());
  fake_->emit(FakeNetworkPathMonitor::satisfied());
  fake_->emit(FakeNetworkPathMonitor::unsatisfied());
  using S = NetworkConnectionState;
  EXPECT_EQ(states, (std::vector<S>{S::unknown, S::connected, S::connected, S::disconnected}));
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_FALSE(paths[0].has_value());
  EXPECT_EQ(paths[3], FakeNetworkPathMonitor::unsatisfied());
  EXPECT_EQ(monitor_->status(), platform::NetworkPathStatus::unsatisfied);
  EXPECT_FALSE(monitor_->isReachableOnCellular());
}

TEST_F(NetworkMonitorTest, ConnectedCallbackRunsOnceOnTheNextSatisfiedPath) {
  monitor_->startMonitoring();
  fake_->emit(FakeNetworkPathMonitor::satisfied());
  int first = 0;
  int second = 0;
  monitor_->setNetworkConnectedCallback([&] { ++first; });
  monitor_->setNetworkConnectedCallback([&] { ++second; });  // replaces the first, which never runs
  EXPECT_EQ(second, 0) << "an already satisfied path does not run a new callback";
  fake_->emit(FakeNetworkPathMonitor::unsatisfied());
  EXPECT_EQ(second, 0) << "the callback keeps waiting through unsatisfied paths";
  fake_->emit(FakeNetworkPathMonitor::satisfied());
  fake_->emit(FakeNetworkPathMonitor::satisfied());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(NetworkMonitorTest, CallbackSeesTheStateStillUnchangedAndLogsConnection) {
  test::LogCapture capture;
  monitor_->startMonitoring();
  NetworkConnectionState seen = NetworkConnectionState::connected;
  monitor_->setNetworkConnectedCallback([&] { seen = monitor_->networkState(); });
  fake_->emit(FakeNetworkPathMonitor::satisfied());
  EXPECT_EQ(seen, NetworkConnectionState::unknown) << "the callback runs before the state is set";
  EXPECT_TRUE(capture.waitFor("Network Monitor", "Internet is connected!"));
}

TEST_F(NetworkMonitorTest, StartsThePlatformMonitorOnceAndCancelKeepsLastValues) {
  monitor_->startMonitoring();
  monitor_->startMonitoring();
  EXPECT_EQ(fake_->starts(), 1);
  fake_->emit(FakeNetworkPathMonitor::satisfied());
  monitor_->cancel();
  EXPECT_TRUE(fake_->cancelled());
  fake_->emit(FakeNetworkPathMonitor::unsatisfied());
  EXPECT_EQ(monitor_->networkState(), NetworkConnectionState::connected);
  EXPECT_EQ(monitor_->currentPath(), FakeNetworkPathMonitor::satisfied());
}

}  // namespace
}  // namespace orvanta
