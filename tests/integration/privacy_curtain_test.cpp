#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>

#include <functional>
#include <memory>

#include "client/media/remote_control/privacy_curtain_view_manager.h"
#include "client/media/remote_control/qt/privacy_curtain_window_qt.h"
#include "platform/input/input_injector.h"
#include "platform/input/physical_input_grab.h"
#include "tests/integration/input_test_support.h"
#include "tests/integration/qt_two_monitor_desktop.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/keysym.h>

namespace orvanta {
namespace {

bool processEventsUntil(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 10000)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

StreamingDisplay monitor(uint32_t id, std::string physicalID, double x, double width) {
  StreamingDisplay display;
  display.id = id;
  display.physicalID = std::move(physicalID);
  display.frame = {x, 0, width, 1080};
  display.resolution = {width, 1080};
  return display;
}

class PrivacyCurtainTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::QtTwoMonitorDesktop::start("orvanta_privacy_curtain_integration_tests");
  }
  static void TearDownTestSuite() { test::QtTwoMonitorDesktop::stop(); }
  void SetUp() override {
    if (!test::QtTwoMonitorDesktop::setupError().empty())
      GTEST_FAIL() << test::QtTwoMonitorDesktop::setupError();
    std::shared_ptr<platform::PhysicalInputGrab> grab = platform::makeX11PhysicalInputGrab();
    ASSERT_NE(grab, nullptr);
    manager_ = std::make_unique<PrivacyCurtainViewManager>(
        PrivacyCurtainViewManager::Links{
            .createWindow =
                [this](const StreamingDisplay&) {
                  auto window = std::make_unique<PrivacyCurtainWindowQt>(defaultCurtainColors());
                  windows_.push_back(window->window());
                  return window;
                },
            .logTranscript = [this](const std::string& line) { transcript_.push_back(line); },
            .dismiss = {},
            .localized = {},
        },
        grab);
    injector_ = platform::makeX11InputInjector();
    ASSERT_NE(injector_, nullptr);
  }

  std::vector<PrivacyCurtainRasterWindow*> windows_;
  std::vector<std::string> transcript_;
  std::unique_ptr<PrivacyCurtainViewManager> manager_;
  std::unique_ptr<platform::InputInjector> injector_;
};

TEST_F(PrivacyCurtainTest, CoversEachMonitorAndShutsOutOnlyLocalInput) {
  test::TestWindow target;
  ASSERT_TRUE(target.ok());
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());

  manager_->updatePrivacyCurtains({monitor(1, "1-1-1", 0, 1440), monitor(2, "1-1-2", 1440, 480)});
  ASSERT_EQ(windows_.size(), 2U);
  // Left out of captures before they are ever mapped.
  EXPECT_EQ(manager_->windowIDs().size(), 2U);
  EXPECT_NE(manager_->windowIDs()[0], 0U);

  manager_->showPrivacyCurtain("Dana");
  manager_->showPrivacyCurtain("Dana");
  ASSERT_TRUE(processEventsUntil([&] { return windows_[0]->isExposed() && windows_[1]->isExposed(); }));
  EXPECT_EQ(windows_[1]->geometry(), QRect(1440, 0, 480, 1080));
  EXPECT_EQ(transcript_, std::vector<std::string>{"Privacy curtain enabled"});

  target.take();
  local.click(200, 200);
  local.sync();
  injector_->moveTo(300, 300);
  injector_->button(platform::PointerButton::left, true);
  injector_->button(platform::PointerButton::left, false);
  const auto seen = test::describe(target.takeAtLeast(2, std::chrono::seconds(3)));
  EXPECT_EQ(seen, (std::vector<std::string>{"button 1 down 300,300", "button 1 up 300,300"}));

  manager_->hidePrivacyCurtain();
  EXPECT_EQ(transcript_, (std::vector<std::string>{"Privacy curtain enabled", "Privacy curtain disabled"}));
  target.take();
  local.click(200, 200);
  local.sync();
  const auto after = test::describe(target.takeAtLeast(2, std::chrono::seconds(3)));
  EXPECT_EQ(after, (std::vector<std::string>{"button 1 down 200,200", "button 1 up 200,200"}));
}

}  // namespace
}  // namespace orvanta
