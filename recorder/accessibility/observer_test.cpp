#include "recorder/accessibility/observer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recorder/accessibility/application.h"
#include "recorder/accessibility/fake_desktop.h"
#include "recorder/diagnostics/system_log.h"

namespace kestrix {
namespace {

using platform::AXError;

class CapturingSink final : public DeveloperLogSink {
 public:
  void write(std::string_view, std::string_view, std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

struct Delivery {
  std::string element;
  AXNotification notification;
  std::string reason;
};

class ObserverTest : public testing::Test {
 protected:
  void SetUp() override { SystemLog::setSink(sink_); }
  void TearDown() override { SystemLog::setSink(nullptr); }

  std::shared_ptr<Observer> observeEditor() {
    auto editor = Application::forProcessID(100);
    return editor->createObserver([this](Observer&, const std::shared_ptr<UIElement>& element,
                                         AXNotification notification, const platform::AXInfo& info) {
      const auto* reason = info.count("reason") ? info.at("reason").get<std::string>() : nullptr;
      deliveries_.push_back({element->attribute<std::string>(Attribute::title).valueOr(""), notification,
                             reason != nullptr ? *reason : ""});
    });
  }

  FakeDesktop desktop_{
      platform::FakeAccessibilityBackend::fromFile(KESTRIX_ACCESSIBILITY_TESTDATA "/editor_desktop.json")};
  std::shared_ptr<CapturingSink> sink_ = std::make_shared<CapturingSink>();
  std::vector<Delivery> deliveries_;
};

TEST_F(ObserverTest, DeliversRegisteredNotificationsWithTheirInfo) {
  auto observer = observeEditor();
  ASSERT_TRUE(observer);
  auto editor = Application::forProcessID(100);
  EXPECT_EQ(observer->addNotification(AXNotification::mainWindowChanged, *editor), AXError::success);
  EXPECT_EQ(observer->addNotification(AXNotification::mainWindowChanged, *editor),
            AXError::success);  // again

  desktop_.backend().deliverScriptedNotifications();
  ASSERT_EQ(deliveries_.size(), 1u);
  EXPECT_EQ(deliveries_[0].element, "Report");
  EXPECT_EQ(deliveries_[0].notification, AXNotification::mainWindowChanged);
  EXPECT_EQ(deliveries_[0].reason, "click");

  // A name outside the table is logged and goes to no closure.
  ASSERT_EQ(desktop_.backend().addNotification(*observer->axObserver(), editor->element(), "AXMenuOpened"),
            AXError::success);
  desktop_.backend().deliverScriptedNotifications();
  EXPECT_EQ(deliveries_.size(), 2u);
  EXPECT_THAT(sink_->lines, testing::ElementsAre("Unknown AX notification AXMenuOpened received"));
}

TEST_F(ObserverTest, RemovingAndStoppingEndDeliveries) {
  auto observer = observeEditor();
  auto editor = Application::forProcessID(100);
  EXPECT_EQ(observer->removeNotification(AXNotification::focusedUIElementChanged, *editor), AXError::success);
  observer->addNotification(AXNotification::mainWindowChanged, *editor);

  observer->start();  // already attached by its creation: still one attachment
  EXPECT_EQ(desktop_.backend().attachedObservers(), 1);
  observer->stop();
  EXPECT_EQ(desktop_.backend().attachedObservers(), 0);
  desktop_.backend().postNotification("report", "AXMainWindowChanged");
  EXPECT_TRUE(deliveries_.empty());

  observer->start();
  desktop_.backend().postNotification("report", "AXMainWindowChanged");
  EXPECT_EQ(deliveries_.size(), 1u);
  observer->removeNotification(AXNotification::mainWindowChanged, *editor);
  desktop_.backend().postNotification("report", "AXMainWindowChanged");
  EXPECT_EQ(deliveries_.size(), 1u);

  observer->addNotification(AXNotification::mainWindowChanged, *editor);
  observer.reset();  // destruction detaches
  desktop_.backend().postNotification("report", "AXMainWindowChanged");
  EXPECT_EQ(deliveries_.size(), 1u);
}

TEST_F(ObserverTest, NoObserverForAnApplicationThatHasQuit) {
  auto gone =
      std::make_shared<Application>(desktop_.sharedBackend(), desktop_.backend().applicationElement(4242));
  EXPECT_EQ(gone->createObserver([](Observer&, const std::shared_ptr<UIElement>&, AXNotification) {}),
            nullptr);

  auto observer = observeEditor();
  EXPECT_EQ(observer->pid(), 100);
  EXPECT_EQ(observer->application()->attribute<std::string>(Attribute::title).valueOr(""), "Editor");
  EXPECT_EQ(observer->application(), observer->application());  // made once
}

}  // namespace
}  // namespace kestrix
