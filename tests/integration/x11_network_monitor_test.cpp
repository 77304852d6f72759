#include <gtest/gtest.h>
#include <sched.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "client/network/network_monitor.h"
#include "platform/netpath/network_path_monitor.h"
#include "tests/integration/x11_test_support.h"

namespace orvanta {
namespace {

// Records the states a monitor publishes and waits for a given one.
class StateLog {
 public:
  void add(NetworkConnectionState state) {
    std::lock_guard<std::mutex> guard(lock_);
    states_.push_back(state);
    changed_.notify_all();
  }
  // Waits until the last state is `wanted`.
  bool waitForLast(NetworkConnectionState wanted) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(20),
                             [&] { return !states_.empty() && states_.back() == wanted; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<NetworkConnectionState> states_;
};

void ip(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"ip"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto result = test::runCommand(argv);
  ASSERT_TRUE(result.exited && result.status == 0) << "ip failed: " << result.output;
}

// The whole test runs on one thread moved into a new network namespace: the monitor's sockets and the `ip`
// commands it starts live there, and the rest of the process keeps the machine's own network.
TEST(NetworkMonitorNamespaceTest, DefaultRouteAddedAndRemovedFlipsTheState) {
  std::string skipReason;
  std::thread worker([&] {
    if (unshare(CLONE_NEWNET) != 0) {
      skipReason = std::string("cannot make a network namespace here (") + std::strerror(errno) +
                   "); needs CAP_SYS_ADMIN, as root or in a privileged container";
      return;
    }
    ip({"link", "set", "lo", "up"});
    ip({"link", "add", "ov0", "type", "veth", "peer", "name", "ov1"});
    ip({"addr", "add", "10.213.0.2/24", "dev", "ov0"});
    ip({"link", "set", "ov0", "up"});
    ip({"link", "set", "ov1", "up"});

    NetworkMonitor monitor(platform::makeNetlinkPathMonitor());
    StateLog states;
    auto subscription =
        monitor.networkStatePublisher().sink([&](NetworkConnectionState s) { states.add(s); });
    monitor.startMonitoring();
    EXPECT_TRUE(states.waitForLast(NetworkConnectionState::disconnected)) << "no default route yet";

    ip({"route", "add", "default", "via", "10.213.0.1", "dev", "ov0"});
    EXPECT_TRUE(states.waitForLast(NetworkConnectionState::connected));
    // The path is published just after the state: wait for it rather than read it at once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto path = monitor.currentPath();
    while ((!path || path->interfaces.empty()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      path = monitor.currentPath();
    }
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->interfaces, std::vector<std::string>{"ov0"});

    ip({"route", "del", "default"});
    EXPECT_TRUE(states.waitForLast(NetworkConnectionState::disconnected));

    ip({"route", "add", "default", "via", "10.213.0.1", "dev", "ov0"});
    EXPECT_TRUE(states.waitForLast(NetworkConnectionState::connected));
    ip({"link", "set", "ov0", "down"});  // the route goes with its interface
    EXPECT_TRUE(states.waitForLast(NetworkConnectionState::disconnected));
    monitor.cancel();
  });
  worker.join();
  if (!skipReason.empty())
    GTEST_SKIP() << skipReason;
}

}  // namespace
}  // namespace orvanta
