#include "client/ui/shell/qt/application_shell.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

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
  EXPECT_EQ(shell.manualMainWindow(), nullptr);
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

}  // namespace
}  // namespace orvanta
