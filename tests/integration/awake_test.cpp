// The keep-awake manager's bus side against real buses: logind is played by this process on a second bus
// daemon that DBUS_SYSTEM_BUS_ADDRESS names; the screen saver on the session bus of dbus-run-session.

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

#include "agent/service/awake_network_manager.h"
#include "base/manual_scheduler.h"
#include "platform/awake/power_events.h"
#include "platform/awake/sleep_inhibitor.h"
#include "platform/ipc/bus.h"
#include "tests/integration/x11_test_support.h"
#include "tests/support/eventually.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using orvanta::test::eventually;
using platform::ipc::BusValue;
using platform::ipc::IncomingCall;
using platform::ipc::MethodResult;

class SystemBusDaemon final {
 public:
  bool start() {
    if (!process_.start({"dbus-daemon", "--session", "--nofork", "--print-address"}))
      return false;
    auto address = process_.readLine(10s);
    if (!address || address->empty())
      return false;
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address->c_str(), 1);
    return true;
  }

 private:
  orvanta::test::ChildProcess process_;
};

// logind as far as keeping awake asks it: "PrepareForSleep" and "Inhibit", whose lock is the read end of a
// pipe this stand-in keeps, so the test sees when the holder lets go.
class LogindStandIn final {
 public:
  ~LogindStandIn() {
    for (int fd : readEnds_)
      ::close(fd);
  }

  bool start() {
    bus_ = platform::ipc::openSystemBus().value_or(nullptr);
    if (!bus_ || !bus_->requestName("org.freedesktop.login1"))
      return false;
    manager_ = bus_->exportObject("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                  [this](const IncomingCall& call) { return manager(call); });
    return manager_ != nullptr;
  }

  void prepareForSleep(bool sleeping) {
    bus_->emitSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                     {BusValue::boolean(sleeping)});
  }

  // Whether the last lock handed out is still held by somebody.
  bool lockHeld() {
    std::lock_guard guard(mutex_);
    if (readEnds_.empty())
      return false;
    pollfd fd{readEnds_.back(), POLLIN, 0};
    return ::poll(&fd, 1, 0) == 0;
  }

  std::vector<std::string> inhibitCalls() {
    std::lock_guard guard(mutex_);
    return calls_;
  }

 private:
  MethodResult manager(const IncomingCall& call) {
    if (call.member != "Inhibit" || call.arguments.size() != 4)
      return MethodResult::failure(platform::ipc::kErrorUnknownMethod, call.member);
    int ends[2];
    if (::pipe(ends) != 0)
      return MethodResult::failure(platform::ipc::kErrorFailed, "pipe");
    std::lock_guard guard(mutex_);
    calls_.push_back(call.arguments[0].asText() + "|" + call.arguments[1].asText() + "|" +
                     call.arguments[2].asText() + "|" + call.arguments[3].asText());
    readEnds_.push_back(ends[0]);
    MethodResult result{{}, {}, {BusValue::unixFd(ends[1])}};
    // The message takes its own copy of the descriptor when it is sent; ours is closed after a moment.
    writeEnds_.push_back(ends[1]);
    return result;
  }

 public:
  void closeOwnWriteEnds() {
    std::lock_guard guard(mutex_);
    for (int fd : writeEnds_)
      ::close(fd);
    writeEnds_.clear();
  }

 private:
  std::shared_ptr<platform::ipc::Bus> bus_;
  std::unique_ptr<platform::ipc::BusRegistration> manager_;
  std::mutex mutex_;
  std::vector<int> readEnds_;
  std::vector<int> writeEnds_;
  std::vector<std::string> calls_;
};

class AwakeBusTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(daemon_.start()) << "no second dbus-daemon";
    ASSERT_TRUE(logind_.start());
    system_ = platform::ipc::openSystemBus().value_or(nullptr);
    session_ = platform::ipc::openSessionBus().value_or(nullptr);
    ASSERT_TRUE(system_ && session_);
  }

  SystemBusDaemon daemon_;
  LogindStandIn logind_;
  std::shared_ptr<platform::ipc::Bus> system_;
  std::shared_ptr<platform::ipc::Bus> session_;
};

TEST_F(AwakeBusTest, LogindSleepAndWakeReachTheManagerAndWakeReopensTheSocket) {
  AwakeNetworkManager::Options options;
  options.scheduler = std::make_shared<orvanta::ManualScheduler>();
  options.suspendedSeconds = [] { return 0.0; };
  options.print = [](std::string_view) {};
  auto manager = std::make_shared<AwakeNetworkManager>(options);
  std::atomic<int> sleeps{0};
  std::atomic<int> wakes{0};
  std::atomic<bool> connected{false};
  manager->setSleepCallback([&] { ++sleeps; });
  manager->setWakeCallback([&] { ++wakes; });
  manager->setShouldAttemptSocketReconnect([&] { return !connected.load(); });
  manager->startObserving(system_, session_);

  logind_.prepareForSleep(true);
  ASSERT_TRUE(eventually([&] { return sleeps == 1; }));
  logind_.prepareForSleep(false);
  ASSERT_TRUE(eventually([&] { return wakes == 1; }));
  connected = true;
  logind_.prepareForSleep(false);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(wakes, 1);

  // Anybody else on the system bus is not logind.
  auto other = platform::ipc::openSystemBus().value_or(nullptr);
  ASSERT_TRUE(other);
  connected = false;
  other->emitSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                    {BusValue::boolean(false)});
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(wakes, 1);
}

TEST_F(AwakeBusTest, TheScreenSaverLocksAndUnlocks) {
  std::atomic<int> locks{0};
  std::atomic<int> unlocks{0};
  platform::awake::PowerEventHandlers handlers;
  handlers.screenLocked = [&] { ++locks; };
  handlers.screenUnlocked = [&] { ++unlocks; };
  auto watch = platform::awake::watchPowerEvents(nullptr, session_, handlers);
  auto saver = platform::ipc::openSessionBus().value_or(nullptr);
  ASSERT_TRUE(saver);
  saver->emitSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
                    {BusValue::boolean(true)});
  saver->emitSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
                    {BusValue::boolean(false)});
  // A malformed signal is dropped.
  saver->emitSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
                    {BusValue::string("yes")});
  EXPECT_TRUE(eventually([&] { return locks == 1 && unlocks == 1; }));
  watch.reset();
  saver->emitSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
                    {BusValue::boolean(true)});
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(locks, 1);
}

TEST_F(AwakeBusTest, TheSleepInhibitorHoldsLogindsLockUntilReleased) {
  auto inhibitor = platform::awake::makeLogindSleepInhibitor("OrvantaTarsel");
  auto hold = inhibitor->hold("To extend Wake On LAN connection period");
  ASSERT_NE(hold, nullptr);
  logind_.closeOwnWriteEnds();
  const auto calls = logind_.inhibitCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "sleep:idle|OrvantaTarsel|To extend Wake On LAN connection period|block");
  EXPECT_TRUE(logind_.lockHeld());
  hold.reset();
  EXPECT_TRUE(eventually([&] { return !logind_.lockHeld(); }));
}

}  // namespace
}  // namespace tarsel
