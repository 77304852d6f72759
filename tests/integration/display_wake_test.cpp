// The display wake and hold on a real session bus (dbus-run-session) with a stand-in screen-saver service.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/control/session/session_controller.h"
#include "client/framework/registry/the_services.h"
#include "platform/awake/display_wake.h"
#include "platform/ipc/bus.h"
#include "tests/integration/x11_test_support.h"
#include "tests/support/eventually.h"

// After every other header: Xlib's macros (None, Bool, Status) would break them.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

using namespace std::chrono_literals;
using platform::awake::ScreenSaverDisplayWake;
using platform::awake::ScreenSaverDisplayWakeOptions;
using platform::ipc::BusValue;
using platform::ipc::IncomingCall;
using platform::ipc::MethodResult;

// Owns org.freedesktop.ScreenSaver on its own connection and records what it is asked.
class ScreenSaverStandIn final {
 public:
  struct Inhibition {
    std::string sender;
    std::string application;
    std::string reason;
    std::uint32_t cookie = 0;
  };

  bool start() {
    bus_ = platform::ipc::openSessionBus().value_or(nullptr);
    if (!bus_)
      return false;
    object_ = bus_->exportObject(ScreenSaverDisplayWake::kPath, ScreenSaverDisplayWake::kInterface,
                                 [this](const IncomingCall& call) { return answer(call); });
    return object_ && bus_->requestName(ScreenSaverDisplayWake::kService);
  }

  void activeChanged(bool active) {
    bus_->emitSignal(ScreenSaverDisplayWake::kPath, ScreenSaverDisplayWake::kInterface, "ActiveChanged",
                     {BusValue::boolean(active)});
  }

  std::vector<Inhibition> inhibitions() {
    std::lock_guard guard(lock_);
    return inhibitions_;
  }
  std::vector<std::uint32_t> released() {
    std::lock_guard guard(lock_);
    return released_;
  }
  int activity() const { return activity_; }
  // Whether the connection behind a unique name is still on the bus.
  bool onTheBus(const std::string& name) { return bus_->credentials(name).has_value(); }

 private:
  MethodResult answer(const IncomingCall& call) {
    std::lock_guard guard(lock_);
    if (call.member == "Inhibit" && call.arguments.size() == 2) {
      inhibitions_.push_back(
          {call.sender, call.arguments[0].asText(), call.arguments[1].asText(), ++nextCookie_});
      return MethodResult{{}, {}, {BusValue::uint32(nextCookie_)}};
    }
    if (call.member == "UnInhibit" && call.arguments.size() == 1) {
      released_.push_back(static_cast<std::uint32_t>(call.arguments[0].asUnsigned()));
      return MethodResult{};
    }
    if (call.member == "SimulateUserActivity") {
      ++activity_;
      return MethodResult{};
    }
    return MethodResult::failure(platform::ipc::kErrorUnknownMethod, call.member);
  }

  std::shared_ptr<platform::ipc::Bus> bus_;
  std::unique_ptr<platform::ipc::BusRegistration> object_;
  std::mutex lock_;
  std::vector<Inhibition> inhibitions_;
  std::vector<std::uint32_t> released_;
  std::uint32_t nextCookie_ = 40;
  std::atomic<int> activity_{0};
};

class DisplayWakeTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(saver_.start()) << "no session bus"; }

  // A display wake on the test's clock, without the X server.
  std::shared_ptr<ScreenSaverDisplayWake> makeWake() {
    ScreenSaverDisplayWakeOptions options;
    options.now = [this] { return ScreenSaverDisplayWakeOptions::Clock::time_point(now_.load()); };
    return std::make_shared<ScreenSaverDisplayWake>(options);
  }

  void setNow(std::chrono::nanoseconds at) { now_ = at; }

  ScreenSaverStandIn saver_;
  std::atomic<std::chrono::nanoseconds> now_{100s};
};

TEST_F(DisplayWakeTest, AHoldInhibitsOnAConnectionThatStaysUntilItIsReleased) {
  auto wake = makeWake();
  auto hold = wake->holdDisplay("Orvanta session started");
  ASSERT_NE(hold, nullptr);
  const auto inhibitions = saver_.inhibitions();
  ASSERT_EQ(inhibitions.size(), 1u);
  EXPECT_EQ(inhibitions[0].application, "Orvanta");
  EXPECT_EQ(inhibitions[0].reason, "Orvanta session started");
  // The service drops a hold whose caller left: the caller is still there.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(saver_.onTheBus(inhibitions[0].sender));
  EXPECT_TRUE(saver_.released().empty());

  hold.reset();
  EXPECT_EQ(saver_.released(), std::vector<std::uint32_t>{inhibitions[0].cookie});
  EXPECT_TRUE(orvanta::test::eventually([&] { return !saver_.onTheBus(inhibitions[0].sender); }));
}

TEST_F(DisplayWakeTest, WakingTheDisplayDeclaresUserActivity) {
  auto wake = makeWake();
  wake->wakeDisplay();
  wake->wakeDisplay();
  EXPECT_TRUE(orvanta::test::eventually([&] { return saver_.activity() == 2; }));
}

TEST_F(DisplayWakeTest, AWakeCountsForExactlyTheWindow) {
  auto wake = makeWake();
  // Watching starts with the first question; nothing woke yet.
  EXPECT_FALSE(wake->wasWokenRecently(1e9));
  saver_.activeChanged(true);
  saver_.activeChanged(false);
  ASSERT_TRUE(orvanta::test::eventually([&] { return wake->wasWokenRecently(0.0); }));

  setNow(102s);
  EXPECT_TRUE(wake->wasWokenRecently(2.0)) << "a wake exactly W seconds ago counts";
  setNow(102s + 1ns);
  EXPECT_FALSE(wake->wasWokenRecently(2.0)) << "one just past it does not";
  EXPECT_FALSE(wake->wasWokenRecently(std::nan("")));

  // The screen saver coming on is no wake.
  saver_.activeChanged(true);
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(wake->wasWokenRecently(2.0));
}

TEST_F(DisplayWakeTest, TheSessionLoopHoldsTheDisplayOnceAndReleasesItOnce) {
  using namespace orvanta;
  auto registry = TheServices::create(ServiceFactories{});
  auto controller = makeController<SessionController>(SessionController::Options{
      .services = registry,
      .displayWake = makeWake(),
  });
  controller->start();
  using X = SessionExternalEvent;
  controller->dispatchEventSync(X{X::StartSession{"987654321", std::nullopt}});
  controller->dispatchEventSync(X{X::StartSession{"987654321", std::nullopt}});
  controller->dispatchEventSync(X{X::EndSession{}});
  controller->dispatchEventSync(X{X::LeaveSession{}});
  controller->dispatchEventSync(X{X::Reset{}});
  // The reset's own effects have run once a later event was taken.
  controller->dispatchEventSync(X{X::BypassPermissionsRequests{}});
  EXPECT_EQ(saver_.inhibitions().size(), 1u);
  EXPECT_EQ(saver_.released().size(), 1u);
  controller->stop();
  registry->dispose();
}

// The X server's side on a private Xvfb whose screen saver comes on after one idle second.
class DisplayWakeX11Test : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(xvfb_.start(error)) << error;
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    XSetScreenSaver(display_, 1, 0, DontPreferBlanking, AllowExposures);
    XSync(display_, False);
  }
  void TearDown() override {
    if (display_)
      XCloseDisplay(display_);
  }

  bool saverOn() {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    bool on = false;
    if (info && XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info))
      on = info->state == ScreenSaverOn;
    XFree(info);
    return on;
  }

  orvanta::test::XvfbServer xvfb_;
  Display* display_ = nullptr;
};

TEST_F(DisplayWakeX11Test, TheHoldKeepsTheScreenSaverOffAndAWakeEndsIt) {
  ScreenSaverDisplayWakeOptions options;
  options.x11 = platform::awake::makeX11ScreenSaver();
  // The X server alone: no bus.
  options.eventBus = [] { return std::shared_ptr<platform::ipc::Bus>(); };
  options.openHoldBus = [] { return std::shared_ptr<platform::ipc::Bus>(); };
  ScreenSaverDisplayWake wake(options);
  EXPECT_FALSE(wake.wasWokenRecently(60.0));

  ASSERT_TRUE(orvanta::test::eventually([&] { return saverOn(); }, 5s)) << "the idle screen saver comes on";
  EXPECT_FALSE(wake.wasWokenRecently(60.0));
  wake.wakeDisplay();
  EXPECT_TRUE(orvanta::test::eventually([&] { return !saverOn(); }, 2s));
  EXPECT_TRUE(orvanta::test::eventually([&] { return wake.wasWokenRecently(60.0); }))
      << "the screen saver's end counts as a wake";

  auto hold = wake.holdDisplay("Orvanta session started");
  ASSERT_NE(hold, nullptr);
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(saverOn()) << "suspended while held";
  hold.reset();
  EXPECT_TRUE(orvanta::test::eventually([&] { return saverOn(); }, 5s)) << "back after the release";
}

}  // namespace
