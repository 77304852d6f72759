#include "client/media/streaming/screen_saver_inhibitor.h"

#include <unistd.h>

#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ipc/fake_bus.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

using platform::ipc::BusValue;
using platform::ipc::IncomingCall;
using platform::ipc::MethodResult;

// The desktop's screen saver on an in-process bus: hands out cookies and records what it was told.
struct Desktop {
  std::shared_ptr<platform::ipc::FakeBusHub> hub = platform::ipc::FakeBusHub::make();
  std::shared_ptr<platform::ipc::Bus> bus = hub->connect({getuid(), 100});
  std::mutex lock;
  std::vector<std::string> calls;
  std::unique_ptr<platform::ipc::BusRegistration> object;

  bool serve() {
    if (!bus->requestName(ScreenSaverInhibitor::kService))
      return false;
    object = bus->exportObject(
        ScreenSaverInhibitor::kPath, ScreenSaverInhibitor::kInterface,
        [this](const IncomingCall& call) -> MethodResult {
          std::lock_guard guard(lock);
          if (call.member == "Inhibit" && call.arguments.size() == 2) {
            calls.push_back("Inhibit " + call.arguments[0].asText() + " / " + call.arguments[1].asText());
            return MethodResult{"", "", {BusValue::uint32(41)}};
          }
          if (call.member == "UnInhibit" && call.arguments.size() == 1) {
            calls.push_back("UnInhibit " + std::to_string(call.arguments[0].asUnsigned()));
            return MethodResult{};
          }
          return MethodResult::failure(platform::ipc::kErrorUnknownMethod, call.member);
        });
    return object != nullptr;
  }
  std::vector<std::string> seen() {
    std::lock_guard guard(lock);
    return calls;
  }
};

TEST(ScreenSaverInhibitorTest, HoldsUntilTheHoldGoesAndReleasesWithItsCookie) {
  Desktop desktop;
  ASSERT_TRUE(desktop.serve());
  auto client = desktop.hub->connect({getuid(), 200});
  ScreenSaverInhibitor inhibitor([client] { return client; }, "Orvanta");
  auto hold = inhibitor.hold("Started streaming...");
  ASSERT_NE(hold, nullptr);
  EXPECT_EQ(desktop.seen(), std::vector<std::string>{"Inhibit Orvanta / Started streaming..."});
  hold.reset();
  EXPECT_TRUE(test::eventually([&] { return desktop.seen().size() == 2; }));
  EXPECT_EQ(desktop.seen().back(), "UnInhibit 41");
}

TEST(ScreenSaverInhibitorTest, NoHoldWithoutADesktopOrABus) {
  Desktop desktop;  // nobody serves the screen saver
  auto client = desktop.hub->connect({getuid(), 200});
  ScreenSaverInhibitor withoutDesktop([client] { return client; }, "Orvanta");
  EXPECT_EQ(withoutDesktop.hold("Started streaming..."), nullptr);
  ScreenSaverInhibitor withoutBus([] { return std::shared_ptr<platform::ipc::Bus>(); }, "Orvanta");
  EXPECT_EQ(withoutBus.hold("Started streaming..."), nullptr);
}

}  // namespace
}  // namespace orvanta
