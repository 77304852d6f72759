// Wake-on-LAN on loopback: magic packets, the wake-string jobs and the listener's window, with real UDP sockets
// and a hand-driven clock.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "agent/service/awake_network_manager.h"
#include "agent/service/ov_awake.h"
#include "agent/service/wake_jobs.h"
#include "base/manual_scheduler.h"
#include "base/thread_dispatch_queue.h"
#include "platform/awake/fake_awake.h"
#include "platform/awake/udp_listener.h"
#include "tests/support/eventually.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using orvanta::test::eventually;

// Collects the datagrams that reach a loopback port.
class Receiver {
 public:
  Receiver() {
    listener_ =
        platform::awake::UdpListener::start(0, [this](const std::string& data, const std::string& from) {
          std::lock_guard guard(mutex_);
          received_.push_back({data, from});
        }).value_or(nullptr);
  }
  uint16_t port() const { return listener_ ? listener_->port() : 0; }
  std::vector<std::pair<std::string, std::string>> received() const {
    std::lock_guard guard(mutex_);
    return received_;
  }
  std::size_t count() const { return received().size(); }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> received_;
  std::unique_ptr<platform::awake::UdpListener> listener_;
};

TEST(OVAwakeTest, HardwareAddresses) {
  struct Case {
    const char* text;
    std::optional<OVAwake::MacAddress> mac;
  };
  const Case cases[] = {
      {"00:11:22:33:44:55", OVAwake::MacAddress{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
      {"a:B:c:0D:e:ff", OVAwake::MacAddress{0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0xff}},
      {"00:11:22", std::nullopt},
      {"00:11:22:33:44:55:66", std::nullopt},
      {"100:11:22:33:44:55", std::nullopt},
      {"0x1:11:22:33:44:55", std::nullopt},
      {"00:11::33:44:55", std::nullopt},
      {"00:11:22:33:44:", std::nullopt},
      {"00-11-22-33-44-55", std::nullopt},
      {" 00:11:22:33:44:55", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OVAwake::parseMac(c.text), c.mac) << c.text;
}

TEST(OVAwakeTest, MagicPacketReachesTheGivenAddressAndPort) {
  Receiver receiver;
  ASSERT_NE(receiver.port(), 0);
  const OVAwake::MacAddress mac{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  EXPECT_EQ(OVAwake::wake({mac, "127.0.0.1", receiver.port()}), std::nullopt);
  ASSERT_TRUE(eventually([&] { return receiver.count() == 1; }));
  const std::string packet = receiver.received()[0].first;
  ASSERT_EQ(packet.size(), 102u);
  EXPECT_EQ(packet.substr(0, 6), std::string(6, '\xFF'));
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(packet.substr(6 + i * 6, 6), std::string("\x00\x11\x22\x33\x44\x55", 6));
}

class WakeJobsTest : public testing::Test {
 protected:
  std::shared_ptr<WakeJobs> jobs(std::function<bool(const std::string&)> subnet = &OVAwake::inLocalSubnet) {
    WakeJobs::Options options;
    options.settings.wakeString = std::string(kDefaultWakeString);
    options.settings.broadcastAddress = "127.0.0.1";
    options.settings.magicPacketPort = magic_.port();
    options.settings.wakeStringPort = wake_.port();
    options.scheduler = scheduler_;
    options.inLocalSubnet = std::move(subnet);
    options.print = [this](std::string_view line) {
      if (line == "Data was sent to UDP")
        ++sent_;
    };
    return std::make_shared<WakeJobs>(options);
  }

  // Wake strings the jobs sent; each is sent on the thread that advances the clock, before advance() returns.
  std::atomic<std::size_t> sent_{0};

  Receiver magic_;
  Receiver wake_;
  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
};

TEST_F(WakeJobsTest, TwoMagicPacketsThenThirtyWakeStringsFrom5To150Seconds) {
  auto wakes = jobs();
  ASSERT_TRUE(wakes->request("00:11:22:33:44:55", "127.0.0.1"));
  ASSERT_TRUE(eventually([&] { return magic_.count() == 2; }));
  for (const auto& [data, from] : magic_.received())
    EXPECT_EQ(data.size(), 102u);
  scheduler_->advance(4900ms);
  EXPECT_EQ(wake_.count(), 0u);
  scheduler_->advance(100ms);
  ASSERT_TRUE(eventually([&] { return wake_.count() == 1; }));
  EXPECT_EQ(wake_.received()[0].first, kDefaultWakeString);
  scheduler_->advance(145s);
  ASSERT_TRUE(eventually([&] { return wake_.count() == 30; }));
  EXPECT_EQ(wakes->activeJobs(), 0u);
  scheduler_->advance(60s);
  EXPECT_EQ(sent_, 30u);
  EXPECT_EQ(wake_.count(), 30u);
}

TEST_F(WakeJobsTest, RefusedRequests) {
  auto wakes = jobs();
  EXPECT_FALSE(wakes->request("00:11:22", "127.0.0.1"));
  EXPECT_FALSE(wakes->request("zz:11:22:33:44:55", "127.0.0.1"));
  // A target outside our subnets (TEST-NET-3, on no interface of a test machine).
  EXPECT_FALSE(wakes->request("00:11:22:33:44:55", "203.0.113.9"));
  EXPECT_FALSE(wakes->request("00:11:22:33:44:55", "not-an-address"));
  EXPECT_EQ(wakes->activeJobs(), 0u);
  EXPECT_EQ(magic_.count(), 0u);

  // One job per address (however it is written), four at most.
  EXPECT_TRUE(wakes->request("00:11:22:33:44:01", "127.0.0.1"));
  EXPECT_FALSE(wakes->request("0:11:22:33:44:1", "127.0.0.1"));
  EXPECT_TRUE(wakes->request("00:11:22:33:44:02", "127.0.0.1"));
  EXPECT_TRUE(wakes->request("00:11:22:33:44:03", "127.0.0.1"));
  EXPECT_TRUE(wakes->request("00:11:22:33:44:04", "127.0.0.1"));
  EXPECT_FALSE(wakes->request("00:11:22:33:44:05", "127.0.0.1"));
  EXPECT_EQ(wakes->activeJobs(), 4u);
  scheduler_->advance(150s);
  EXPECT_EQ(wakes->activeJobs(), 0u);
  EXPECT_TRUE(wakes->request("00:11:22:33:44:05", "127.0.0.1"));
}

class AwakeManagerTest : public testing::Test {
 protected:
  std::shared_ptr<AwakeNetworkManager> manager(bool fromOurSubnet = true) {
    AwakeNetworkManager::Options options;
    options.scheduler = scheduler_;
    options.suspendedSeconds = [this] { return suspended_.load(); };
    options.settings.wakeStringPort = 0;  // a free port
    options.queue = queue_.executor();
    // The first step of every datagram the manager handles.
    options.inLocalSubnet = [this, fromOurSubnet](const std::string&) {
      ++datagrams_;
      return fromOurSubnet;
    };
    options.sleepInhibitor = holds_;
    options.displayWake = holds_;
    options.print = [this](std::string_view line) {
      std::lock_guard guard(mutex_);
      lines_.emplace_back(line.substr(15));  // without "[WOL] HH:mm:ss "
    };
    return std::make_shared<AwakeNetworkManager>(options);
  }

  // A heartbeat after the machine slept this long.
  void sleepFor(std::shared_ptr<AwakeNetworkManager>& m, double seconds) {
    suspended_ = suspended_ + seconds;
    m->checkAwake();
  }

  void sendTo(const std::shared_ptr<AwakeNetworkManager>& m, const std::string& text) {
    ASSERT_EQ(OVAwake::sendDatagram("127.0.0.1", m->listenerPort(), text), std::nullopt);
  }

  // Waits until the manager's queue has handled `count` datagrams in all, and everything handed to it before.
  void handled(std::size_t count) {
    ASSERT_TRUE(eventually([&] { return datagrams_ >= count; }));
    drain();
  }

  void drain() {
    ASSERT_TRUE(queue_.sync([] {}));
  }

  bool logged(const std::string& line) const {
    std::lock_guard guard(mutex_);
    return std::count(lines_.begin(), lines_.end(), line) > 0;
  }
  std::size_t times(const std::string& line) const {
    std::lock_guard guard(mutex_);
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
  }

  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
  std::atomic<std::size_t> datagrams_{0};
  std::atomic<double> suspended_{0};
  std::shared_ptr<platform::awake::FakeAwakeHolds> holds_ =
      std::make_shared<platform::awake::FakeAwakeHolds>();
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  // The manager's queue, last: it ends first, so no task of the manager runs once what it uses is gone.
  orvanta::ThreadDispatchQueue queue_{"Awake Manager Test Queue"};
};

TEST_F(AwakeManagerTest, OnlyASleepOfMoreThan30SecondsStartsAListenerAndTheWindow) {
  auto m = manager();
  m->checkAwake();
  sleepFor(m, 20);
  ASSERT_TRUE(
      eventually([&] { return times("Time since last awake > threshold") == 0 && !m->hasListener(); }));
  drain();
  EXPECT_FALSE(m->hasListener());
  sleepFor(m, 31);
  ASSERT_TRUE(eventually([&] { return m->hasListener() && m->systemIsJustAwaken(); }));
  const auto first = m->listenerPort();
  EXPECT_NE(first, 0);
  // A later sleep replaces the listener.
  sleepFor(m, 40);
  EXPECT_TRUE(eventually([&] { return logged("Cancel existing UDP Listener") && m->hasListener(); }));
}

TEST_F(AwakeManagerTest, TheWakeStringStartsOneFlowInsideTheWindow) {
  auto m = manager();
  sleepFor(m, 60);
  ASSERT_TRUE(eventually([&] { return m->hasListener(); }));
  sendTo(m, std::string(kDefaultWakeString) + "\n");
  sendTo(m, "something else");
  handled(2);
  EXPECT_FALSE(m->wolSignalReceived());
  EXPECT_TRUE(m->systemIsJustAwaken());

  sendTo(m, std::string(kDefaultWakeString));
  ASSERT_TRUE(eventually([&] { return logged("Sending Keep Alive after WOL signal"); }));
  EXPECT_TRUE(m->wolSignalReceived());
  EXPECT_FALSE(m->systemIsJustAwaken());
  EXPECT_EQ(holds_->displayWakes(), 1);
  EXPECT_EQ(holds_->held().size(), 2u);
  sendTo(m, std::string(kDefaultWakeString));
  handled(4);
  EXPECT_EQ(times("Starting Wake On LAN flow"), 1u);

  // The holds end after 300 s.
  scheduler_->advance(299s);
  drain();
  EXPECT_EQ(holds_->held().size(), 2u);
  scheduler_->advance(1s);
  EXPECT_TRUE(eventually([&] { return holds_->held().empty(); }));
}

TEST_F(AwakeManagerTest, TheWindowClosesAfter300Seconds) {
  auto m = manager();
  sleepFor(m, 60);
  ASSERT_TRUE(eventually([&] { return m->hasListener(); }));
  scheduler_->advance(301s);
  EXPECT_FALSE(m->systemIsJustAwaken());
  sendTo(m, std::string(kDefaultWakeString));
  ASSERT_TRUE(eventually([&] { return m->wolSignalReceived(); }));
  drain();
  EXPECT_EQ(holds_->displayWakes(), 0);
}

TEST_F(AwakeManagerTest, DatagramsFromOutsideOurSubnetsAreIgnored) {
  auto m = manager(false);
  sleepFor(m, 60);
  ASSERT_TRUE(eventually([&] { return m->hasListener(); }));
  sendTo(m, std::string(kDefaultWakeString));
  handled(1);
  EXPECT_FALSE(m->wolSignalReceived());
  EXPECT_TRUE(m->systemIsJustAwaken());
}

TEST_F(AwakeManagerTest, LockOnlyLogsSleepCallsBackWithoutClosingTheWindow) {
  auto m = manager();
  std::atomic<int> sleeps{0};
  std::atomic<int> unlocks{0};
  m->setSleepCallback([&] { ++sleeps; });
  m->setUnlockCallback([&] { ++unlocks; });
  sleepFor(m, 60);
  ASSERT_TRUE(eventually([&] { return m->systemIsJustAwaken(); }));
  m->onScreenLocked();
  m->onSleepNote();
  m->onScreenUnlocked();
  ASSERT_TRUE(eventually([&] { return unlocks == 1; }));
  EXPECT_EQ(sleeps, 1);
  EXPECT_TRUE(logged("Screen was locked"));
  EXPECT_TRUE(logged("System is going to sleep"));
  EXPECT_TRUE(m->systemIsJustAwaken());
}

}  // namespace
}  // namespace tarsel
