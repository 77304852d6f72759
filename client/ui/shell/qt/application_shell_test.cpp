#include "client/ui/shell/qt/application_shell.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "client/framework/registry/the_services.h"
#include "client/ui/dialogs/accessibility_service.h"
#include "client/ui/foundation/qt/accessibility_state.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/foundation/qt/test_gui_application.h"

namespace orvanta {
namespace {

// The visible top-level windows titled with the application's name: the main windows.
QList<QQuickWindow*> visibleMainWindows() {
  QList<QQuickWindow*> found;
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (auto* quick = qobject_cast<QQuickWindow*>(window);
        quick && quick->isVisible() && quick->title() == OVTheme::shared().appName())
      found.push_back(quick);
  return found;
}

// The headless run builds its main window by hand: shown with the client's root view when the interface turns
// visible, kept while the application refuses the close, gone when the interface is hidden again.
TEST(ApplicationShellTest, HeadlessShapeShowsAndDestroysTheManualMainWindowWithTheInterfaceState) {
  test::guiApplication();
  ApplicationShell shell({.shape = AppShape::headless});
  bool mayClose = false;
  int closeAsked = 0;
  shell.startManualMainWindow([&] {
    ++closeAsked;
    return mayClose;
  });
  ASSERT_NE(shell.manualMainWindow(), nullptr);
  EXPECT_TRUE(visibleMainWindows().isEmpty());

  shell.manualMainWindow()->applyUIState(ApplicationModel::UIState::visibile);
  ASSERT_TRUE(QTest::qWaitFor([] { return visibleMainWindows().size() == 1; }, 5000));
  QQuickWindow* window = visibleMainWindows().front();
  ASSERT_TRUE(shell.manualMainWindow()->mainWindow().has_value());
  // The same root view as the windowed shape's main window, not an empty frame.
  EXPECT_FALSE(window->contentItem()->childItems().isEmpty());

  window->close();
  EXPECT_EQ(closeAsked, 1);
  EXPECT_TRUE(window->isVisible());

  shell.manualMainWindow()->applyUIState(ApplicationModel::UIState::hidden);
  EXPECT_TRUE(visibleMainWindows().isEmpty());
  EXPECT_FALSE(shell.manualMainWindow()->mainWindow().has_value());

  // Shown again: a new window is built.
  shell.manualMainWindow()->applyUIState(ApplicationModel::UIState::visibile);
  ASSERT_TRUE(QTest::qWaitFor([] { return visibleMainWindows().size() == 1; }, 5000));
  mayClose = true;
  visibleMainWindows().front()->close();
  EXPECT_TRUE(visibleMainWindows().isEmpty());
}

// The windowed shape's main window goes with the interface state: withdrawn, and kept off the task bar, while
// the interface is hidden; shown again with it.
TEST(ApplicationShellTest, TheWindowedMainWindowIsWithdrawnAndShownWithTheInterfaceState) {
  test::guiApplication();
  ApplicationShell shell({.shape = AppShape::windowed});
  EXPECT_EQ(shell.manualMainWindow(), nullptr);
  QQuickWindow window;
  window.setTitle(OVTheme::shared().appName());
  shell.attachMainWindow(window);
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 5000));

  // Shown first, as the agent's copy starts: the delayed steps of showing run out before the hide.
  shell.mainWindowController().applyUIState(ApplicationModel::UIState::visibile);
  QTest::qWait(500);
  shell.mainWindowController().applyUIState(ApplicationModel::UIState::hidden);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
  QTest::qWait(300);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.flags() & Qt::WindowType_Mask, Qt::Tool) << "a hidden client keeps a task-bar entry";

  shell.mainWindowController().applyUIState(ApplicationModel::UIState::visibile);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 5000));
  EXPECT_EQ(window.flags() & Qt::WindowType_Mask, Qt::Window);
}

// The desktop's screen reader, switched by the test from another thread as the session bus reports it.
class ScreenReaderSwitch final : public ServiceBase, public AccessibilityService {
 public:
  bool isScreenReaderEnabled() const override { return on_; }
  bool isFullKeyboardAccessEnabled() const override { return true; }
  void announce(const std::string&) override {}
  std::shared_ptr<void> observeScreenReader(std::function<void(bool)> listener) override {
    listener_ = std::move(listener);
    return std::shared_ptr<void>(nullptr, [this](void*) { listener_ = nullptr; });
  }
  void turn(bool on) {
    on_ = on;
    std::thread([this, on] {
      if (listener_)
        listener_(on);
    }).join();
  }
  bool observed() const { return listener_ != nullptr; }

  std::atomic<bool> on_{false};

 private:
  std::function<void(bool)> listener_;
};

// The views read the screen reader from OVAccessibility: the desktop's state when the shell starts, then each
// change, until the shell goes.
TEST(ApplicationShellTest, TheViewsFollowTheScreenReaderAsTheDesktopReportsIt) {
  test::guiApplication();
  auto reader = std::make_shared<ScreenReaderSwitch>();
  reader->on_ = true;
  ServiceFactories factories;
  factories.slot<AccessibilityService>() = [reader] {
    return ServiceEntry<AccessibilityService>::of(reader);
  };
  auto services = TheServices::create(factories);
  AccessibilityState& state = AccessibilityState::shared();
  state.setScreenReaderEnabled(false);
  ApplicationShell::Options options;
  options.services = services;
  {
    ApplicationShell shell(options);
    EXPECT_TRUE(state.screenReaderEnabled());
    reader->turn(false);
    ASSERT_TRUE(test::processEventsUntil([&] { return !state.screenReaderEnabled(); }));
    reader->turn(true);
    ASSERT_TRUE(test::processEventsUntil([&] { return state.screenReaderEnabled(); }));
  }
  EXPECT_FALSE(reader->observed());
  services->dispose();
  state.setScreenReaderEnabled(false);
}

}  // namespace
}  // namespace orvanta
