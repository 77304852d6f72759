#include "client/ui/dialogs/the_accessibility_service.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "client/ui/foundation/fake_accessibility_announcer.h"
#include "platform/ipc/fake_bus.h"

namespace orvanta {
namespace {

using platform::ipc::BusValue;
using platform::ipc::FakeBusHub;
using platform::ipc::MethodResult;

// The desktop's accessibility bus launcher on the fake bus: answers the state property and announces
// changes like the real one.
class FakeLauncher {
 public:
  explicit FakeLauncher(const std::shared_ptr<FakeBusHub>& hub, BusValue answer = BusValue::boolean(false))
      : bus_(hub->connect({getuid(), 100})), answer_(std::move(answer)) {
    bus_->requestName(ScreenReaderStatus::kService);
    object_ = bus_->exportObject(ScreenReaderStatus::kPath, "org.freedesktop.DBus.Properties",
                                 [this](const platform::ipc::IncomingCall& call) {
                                   if (call.member != "Get" || call.arguments.size() != 2 ||
                                       call.arguments[1].asText() != ScreenReaderStatus::kProperty)
                                     return MethodResult::failure(platform::ipc::kErrorFailed, "no");
                                   std::lock_guard lock(mutex_);
                                   return MethodResult{{}, {}, {BusValue::variant(answer_)}};
                                 });
  }

  void change(bool enabled, const char* interface = ScreenReaderStatus::kInterface) {
    {
      std::lock_guard lock(mutex_);
      answer_ = BusValue::boolean(enabled);
    }
    bus_->emitSignal(
        ScreenReaderStatus::kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
        {BusValue::string(interface),
         BusValue::stringVariantDictionary({{ScreenReaderStatus::kProperty, BusValue::boolean(enabled)}}),
         BusValue::array("s", {})});
  }

 private:
  std::shared_ptr<platform::ipc::Bus> bus_;
  std::mutex mutex_;
  BusValue answer_;
  std::unique_ptr<platform::ipc::BusRegistration> object_;
};

class TheAccessibilityServiceTest : public testing::Test {
 protected:
  std::shared_ptr<FakeBusHub> hub_ = FakeBusHub::make();
};

TEST_F(TheAccessibilityServiceTest, FollowsTheScreenReaderStateOnTheBus) {
  FakeLauncher launcher(hub_, BusValue::boolean(true));
  TheAccessibilityService service({hub_->connect({getuid(), 200}), nullptr, std::nullopt});
  std::mutex mutex;
  std::vector<bool> seen;
  auto observation = service.observeScreenReader([&](bool on) {
    std::lock_guard lock(mutex);
    seen.push_back(on);
  });
  service.initialize();
  EXPECT_TRUE(service.isScreenReaderEnabled());
  EXPECT_TRUE(service.isFullKeyboardAccessEnabled());

  launcher.change(false);
  // Another interface's change, and the same value again, change nothing.
  launcher.change(true, "org.a11y.Other");
  launcher.change(false);
  hub_->drain();
  EXPECT_FALSE(service.isScreenReaderEnabled());
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  }

  observation.reset();
  launcher.change(true);
  hub_->drain();
  EXPECT_TRUE(service.isScreenReaderEnabled());
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen.size(), 2u);
  }
  service.dispose();
}

TEST_F(TheAccessibilityServiceTest, OffWithoutLauncherBusOrUsableAnswer) {
  TheAccessibilityService noLauncher({hub_->connect({getuid(), 200}), nullptr, std::nullopt});
  noLauncher.initialize();
  EXPECT_FALSE(noLauncher.isScreenReaderEnabled());

  TheAccessibilityService noBus({nullptr, nullptr, std::nullopt});
  noBus.initialize();
  EXPECT_FALSE(noBus.isScreenReaderEnabled());

  FakeLauncher wrongType(hub_, BusValue::string("yes"));
  TheAccessibilityService service({hub_->connect({getuid(), 200}), nullptr, std::nullopt});
  service.initialize();
  EXPECT_FALSE(service.isScreenReaderEnabled());
}

TEST_F(TheAccessibilityServiceTest, TheOverrideWinsOverTheBus) {
  FakeLauncher launcher(hub_, BusValue::boolean(false));
  TheAccessibilityService service({hub_->connect({getuid(), 200}), nullptr, true});
  service.initialize();
  launcher.change(false);
  hub_->drain();
  EXPECT_TRUE(service.isScreenReaderEnabled());
}

TEST_F(TheAccessibilityServiceTest, AnnouncesThroughTheAnnouncer) {
  auto announcer = std::make_shared<FakeAccessibilityAnnouncer>();
  TheAccessibilityService service({nullptr, announcer, std::nullopt});
  service.announce("Session started");
  service.announce("");
  EXPECT_EQ(announcer->announcements(), (std::vector<std::string>{"Session started", ""}));
  TheAccessibilityService silent({nullptr, nullptr, std::nullopt});
  silent.announce("nobody hears this");
}

TEST(ScreenReaderStatusTest, ChangedValueOfSignals) {
  const auto changed = [](std::vector<BusValue> arguments) {
    return ScreenReaderStatus::changedValue(arguments);
  };
  const auto dictionary = [](BusValue value) {
    return BusValue::stringVariantDictionary(
        {{"IsEnabled", BusValue::boolean(true)}, {"ScreenReaderEnabled", value}});
  };
  EXPECT_EQ(changed({BusValue::string("org.a11y.Status"), dictionary(BusValue::boolean(true))}), true);
  EXPECT_EQ(changed({BusValue::string("org.a11y.Status"), dictionary(BusValue::boolean(false))}), false);
  EXPECT_EQ(changed({BusValue::string("org.a11y.Status"), dictionary(BusValue::int32(1))}), std::nullopt);
  EXPECT_EQ(changed({BusValue::string("org.a11y.Status"),
                     BusValue::stringVariantDictionary({{"IsEnabled", BusValue::boolean(true)}})}),
            std::nullopt);
  EXPECT_EQ(changed({BusValue::string("org.other"), dictionary(BusValue::boolean(true))}), std::nullopt);
  EXPECT_EQ(changed({BusValue::int32(3), dictionary(BusValue::boolean(true))}), std::nullopt);
  EXPECT_EQ(changed({BusValue::string("org.a11y.Status")}), std::nullopt);
  EXPECT_EQ(changed({}), std::nullopt);
}

}  // namespace
}  // namespace orvanta
