// The uninstaller's windows offscreen: the confirmation's buttons and keys start the removal or leave it
// alone, one confirmation at a time, and the result alerts (closing the success alert ends the agent).
#include "agent/ui/uninstall_windows.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "agent/ui/test_application.h"
#include "client/ui/foundation/qt/foundation_engine.h"

namespace tarsel {
namespace {

using test::processEventsUntil;

class UninstallWindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    test::application();
    engine_ = std::make_unique<QQmlEngine>();
    orvanta::setUpFoundationEngine(*engine_);
    windows_ = std::make_unique<UninstallWindows>(
        *engine_, UninstallWindows::Actions{[this] {
                                              ++removals_;
                                              confirmationOpenAtRemoval_ =
                                                  windows_->confirmation() != nullptr;
                                            },
                                            [this] { ++quits_; },
                                            {}});
  }

  void TearDown() override {
    windows_.reset();
    QCoreApplication::processEvents();
    engine_.reset();
  }

  static QQuickItem* child(QQuickView* view, const char* name) {
    return view && view->rootObject() ? view->rootObject()->findChild<QQuickItem*>(name) : nullptr;
  }

  // A click in the middle of the named item, as the person would make it.
  static void click(QQuickView* view, const char* name) {
    QQuickItem* item = child(view, name);
    ASSERT_NE(item, nullptr) << name;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  }

  QQuickView* openConfirmation() {
    windows_->showConfirmation();
    QQuickView* view = windows_->confirmation();
    if (view)
      processEventsUntil([view] { return view->isExposed(); });
    return view;
  }

  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<UninstallWindows> windows_;
  int removals_ = 0;
  bool confirmationOpenAtRemoval_ = false;
  int quits_ = 0;
};

TEST_F(UninstallWindowsTest, TheConfirmationShowsTheDesignedView) {
  QQuickView* view = openConfirmation();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->status(), QQuickView::Ready);
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(view->flags() & Qt::FramelessWindowHint);
  EXPECT_GE(view->width(), 400);
  EXPECT_GE(view->height(), 200);
  const QRect area = view->screen()->availableGeometry();
  EXPECT_LE(std::abs(view->x() + view->width() / 2 - area.center().x()), 1);
  EXPECT_LE(std::abs(view->y() + view->height() / 2 - area.center().y()), 1);
  EXPECT_EQ(child(view, "titleText")->property("text").toString(), "Orvanta Tarsel Uninstall");
  EXPECT_EQ(child(view, "messageText")->property("text").toString(),
            "Are you sure you want to uninstall Orvanta Tarsel?");
  EXPECT_EQ(child(view, "closeButton")->property("label").toString(), "Close");
  EXPECT_EQ(child(view, "uninstallButton")->property("label").toString(), "YES, Uninstall");
  // "Close" at the left, the confirm button at the right.
  EXPECT_LT(child(view, "closeButton")->mapToScene({0, 0}).x(),
            child(view, "uninstallButton")->mapToScene({0, 0}).x());
}

TEST_F(UninstallWindowsTest, OnlyTheConfirmButtonStartsTheRemoval) {
  struct Case {
    const char* what;
    std::function<void(QQuickView*)> act;
    int removals;
  };
  const Case cases[] = {
      {"confirm button", [](QQuickView* v) { click(v, "uninstallButton"); }, 1},
      {"close button", [](QQuickView* v) { click(v, "closeButton"); }, 0},
      {"escape", [](QQuickView* v) { QTest::keyClick(v, Qt::Key_Escape); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    removals_ = 0;
    QQuickView* view = openConfirmation();
    ASSERT_NE(view, nullptr);
    c.act(view);
    EXPECT_EQ(windows_->confirmation(), nullptr);
    processEventsUntil([&] { return removals_ > 0; }, std::chrono::milliseconds(300));
    EXPECT_EQ(removals_, c.removals);
    // The window is gone before the removal (and its administrator prompt) starts.
    EXPECT_FALSE(confirmationOpenAtRemoval_);
  }
}

TEST_F(UninstallWindowsTest, ReturnDoesNotConfirmAndASecondOpeningReplacesTheFirst) {
  QPointer<QQuickView> first = openConfirmation();
  ASSERT_NE(first, nullptr);
  QTest::keyClick(first, Qt::Key_Return);
  QTest::keyClick(first, Qt::Key_Enter);
  processEventsUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(removals_, 0);
  EXPECT_EQ(windows_->confirmation(), first);

  QQuickView* second = openConfirmation();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first.data());
  // The replaced window is gone.
  ASSERT_FALSE(first.isNull());
  EXPECT_FALSE(first->isVisible());
  click(second, "uninstallButton");
  processEventsUntil([&] { return removals_ > 0; });
  EXPECT_EQ(removals_, 1);
}

TEST_F(UninstallWindowsTest, ClosingTheSuccessAlertEndsTheAgentTheFailureAlertDoesNot) {
  struct Case {
    const char* what;
    bool success;
    std::function<void(QQuickView*)> close;
    const char* message;
    int quits;
  };
  const char* failure = "An error occurred";
  const Case cases[] = {
      {"failure, button", false, [](QQuickView* v) { click(v, "alertCloseButton"); }, failure, 0},
      {"failure, escape", false, [](QQuickView* v) { QTest::keyClick(v, Qt::Key_Escape); }, failure, 0},
      {"success, button", true, [](QQuickView* v) { click(v, "alertCloseButton"); },
       "Orvanta Tarsel is uninstalled", 1},
      {"success, return", true, [](QQuickView* v) { QTest::keyClick(v, Qt::Key_Return); },
       "Orvanta Tarsel is uninstalled", 1},
      // The window's own close control dismisses it as the button does.
      {"success, window closed", true, [](QQuickView* v) { v->close(); }, "Orvanta Tarsel is uninstalled", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    quits_ = 0;
    if (c.success)
      windows_->showUninstalled();
    else
      windows_->showError(failure);
    QQuickView* alert = windows_->alert();
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->status(), QQuickView::Ready);
    processEventsUntil([alert] { return alert->isExposed(); });
    EXPECT_EQ(child(alert, "alertMessage")->property("text").toString(), c.message);
    EXPECT_EQ(child(alert, "alertCloseButton")->property("label").toString(), "Close");
    EXPECT_EQ(quits_, 0);
    c.close(alert);
    EXPECT_EQ(windows_->alert(), nullptr);
    EXPECT_EQ(quits_, c.quits);
  }
}

}  // namespace
}  // namespace tarsel
