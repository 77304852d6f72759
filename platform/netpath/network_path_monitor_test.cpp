#include "platform/netpath/network_path_monitor.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

class Reports {
 public:
  void add(const NetworkPath& path, std::string thread) {
    std::lock_guard<std::mutex> guard(lock_);
    paths_.push_back(path);
    threads_.push_back(std::move(thread));
    changed_.notify_all();
  }
  bool waitForCount(size_t count) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(20), [&] { return paths_.size() >= count; });
  }
  std::vector<NetworkPath> paths() {
    std::lock_guard<std::mutex> guard(lock_);
    return paths_;
  }
  std::vector<std::string> threads() {
    std::lock_guard<std::mutex> guard(lock_);
    return threads_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<NetworkPath> paths_;
  std::vector<std::string> threads_;
};

std::string currentThreadName() {
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

TEST(NetlinkPathMonitorTest, ReportsTheCurrentPathOnItsOwnThreadAndStartsOnce) {
  auto monitor = makeNetlinkPathMonitor();
  EXPECT_FALSE(monitor->started());
  Reports reports;
  ASSERT_TRUE(monitor->start([&](const NetworkPath& path) { reports.add(path, currentThreadName()); }));
  EXPECT_TRUE(monitor->started());
  ASSERT_TRUE(reports.waitForCount(1));
  EXPECT_NE(reports.paths()[0].status, NetworkPathStatus::requiresConnection);
  EXPECT_EQ(reports.threads()[0], "NetworkMonitor");
  // A second start neither reports again nor replaces the handler.
  bool secondCalled = false;
  EXPECT_TRUE(monitor->start([&](const NetworkPath&) { secondCalled = true; }));
  monitor->cancel();
  EXPECT_FALSE(monitor->started());
  EXPECT_FALSE(secondCalled);
  EXPECT_FALSE(monitor->start([](const NetworkPath&) {})) << "a cancelled monitor stays cancelled";
}

TEST(NetlinkPathMonitorTest, CancelAndReleaseFromInsideTheHandler) {
  auto monitor = std::shared_ptr<NetworkPathMonitor>(makeNetlinkPathMonitor());
  Reports reports;
  std::mutex lock;
  std::shared_ptr<NetworkPathMonitor> keeper = monitor;
  ASSERT_TRUE(monitor->start([&](const NetworkPath& path) {
    std::shared_ptr<NetworkPathMonitor> self;
    {
      std::lock_guard<std::mutex> guard(lock);
      self = std::move(keeper);
    }
    if (self)
      self->cancel();
    self.reset();  // the last owner lets go on the monitor's own thread
    reports.add(path, currentThreadName());
  }));
  monitor.reset();
  ASSERT_TRUE(reports.waitForCount(1));
}

}  // namespace
}  // namespace platform
