// The window layer on a real X server: request windows are borderless, centred on the main window and stacked
// above it; a request window answers Return with its default and Escape with "No", and the certificate
// warning's default is "No".

#include <chrono>
#include <cstdlib>

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "client/framework/qt/qt_main_queue.h"
#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/foundation/qt/qt_request_window_host.h"
#include "client/ui/foundation/qt/qt_window_host.h"
#include "client/ui/foundation/qt/qt_window_system.h"
#include "client/ui/foundation/request_window_manager.h"
#include "tests/integration/x11_test_support.h"
#include "tests/support/eventually.h"

// Last: Xlib's macros would break the Qt headers.
#include <X11/Xlib.h>

Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)

namespace orvanta {
namespace {

struct Placed {
  bool viewable = false;
  int x = 0;
  int y = 0;
  int stackingIndex = -1;  // among the root's children, bottom first
};

// The X server's own view of a top-level window: mapped, where, and its place in the stacking order.
Placed inspect(unsigned long id) {
  Placed result;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return result;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, id, &attributes) != 0) {
    result.viewable = attributes.map_state == IsViewable;
    Window child = 0;
    XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &result.x, &result.y, &child);
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count; ++i) {
      if (children[i] == id)
        result.stackingIndex = static_cast<int>(i);
    }
    XFree(children);
  }
  XCloseDisplay(display);
  return result;
}

bool waitFor(const std::function<bool()>& condition) {
  return test::eventually(
      [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return condition();
      },
      std::chrono::seconds(10), std::chrono::milliseconds(20));
}

class WindowLayerXvfbTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::XvfbServer();
    std::string error;
    ASSERT_TRUE(xvfb_->start(error)) << error;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_QUICK_BACKEND", "software", 1);
    static int argc = 1;
    static char name[] = "window_layer_test";
    static char* argv[] = {name, nullptr};
    application_ = new QGuiApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete application_;
    application_ = nullptr;
    xvfb_->stop();
    delete xvfb_;
  }

  void SetUp() override {
    setUpFoundationEngine(engine_);
    WindowHost::Blueprint blueprint;
    blueprint.title = OVTheme::shared().appName().toStdString();
    blueprint.size = {800, 600};
    blueprint.styleMask =
        WindowSystem::kStyleTitled | WindowSystem::kStyleClosable | WindowSystem::kStyleResizable;
    main_ = mainHost_.create(blueprint);
    windows_.makeKeyAndOrderFront(main_);
    ASSERT_TRUE(waitFor([&] { return inspect(mainHost_.view(main_)->winId()).viewable; }));
    requestHost_.setAnswerHandler([this](const RequestAnswer& answer) { manager_.answer(answer); });
  }

  // The request window opened last.
  QQuickView* newestRequestView() {
    const auto window = requestWindows_.newest();
    return window ? requestHost_.view(*window) : nullptr;
  }

  static test::XvfbServer* xvfb_;
  static QGuiApplication* application_;

  QtWindowSystem windows_;
  QQmlEngine engine_;
  WindowUtility utility_{
      {windows_, QtMainQueue::shared(),
       [] { return std::optional<std::string>(OVTheme::shared().appName().toStdString()); },
       [this] { return requestWindows_.newest(); }}};
  RequestWindows requestWindows_{utility_};
  QtWindowHost mainHost_{windows_, engine_};
  QtRequestWindowHost requestHost_{windows_, engine_, [this] { return utility_.mainWindow(); },
                                   [this](WindowId window) { requestWindows_.orderAboveMainWindow(window); }};
  std::vector<RequestAnswer> answers_;
  RequestWindowManager manager_{requestWindows_, requestHost_,
                                [this](const RequestAnswer& answer) { answers_.push_back(answer); },
                                [](const std::string& key) { return key; }};
  WindowId main_ = 0;
};

test::XvfbServer* WindowLayerXvfbTest::xvfb_ = nullptr;
QGuiApplication* WindowLayerXvfbTest::application_ = nullptr;

RequestNotification request(std::string id, RequestNotification::Dialog dialog, std::string text) {
  RequestNotification notification;
  notification.id = std::move(id);
  notification.dialog = dialog;
  notification.description = std::move(text);
  notification.notificationType = RequestNotification::NotificationType::kRequestRemoteControl;
  return notification;
}

TEST_F(WindowLayerXvfbTest, TwoBorderlessRequestWindowsStandCentredAboveTheMainWindow) {
  manager_.handleRequests(
      {request("R1", RequestNotification::Dialog::kPermissionRequest, "May Alex control?"),
       request("R2", RequestNotification::Dialog::kBlockedFiles, "Not sent: a.exe")});
  const auto mainX = mainHost_.view(main_)->winId();
  std::vector<unsigned long> requestIds;
  for (WindowId window : windows_.windows()) {
    if (window != main_)
      requestIds.push_back(requestHost_.view(window)->winId());
  }
  ASSERT_EQ(requestIds.size(), 2u);
  ASSERT_TRUE(waitFor([&] { return inspect(requestIds[0]).viewable && inspect(requestIds[1]).viewable; }));
  const Placed main = inspect(mainX);
  for (unsigned long id : requestIds) {
    const Placed placed = inspect(id);
    EXPECT_GT(placed.stackingIndex, main.stackingIndex);
    // Centred on the 800 x 600 main window, then 20 right and 20 down.
    EXPECT_EQ(placed.x, main.x + (800 - 480) / 2 + 20);
    EXPECT_EQ(placed.y, main.y + (600 - 360) / 2 + 20);
  }
  for (WindowId window : windows_.windows()) {
    if (window != main_) {
      EXPECT_TRUE(requestHost_.view(window)->flags().testFlag(Qt::FramelessWindowHint));
    }
  }
  // The newer one is on top.
  EXPECT_GT(inspect(requestIds[1]).stackingIndex, inspect(requestIds[0]).stackingIndex);
}

TEST_F(WindowLayerXvfbTest, ReturnAnswersTheDefaultAndACertificateWarningDefaultsToNo) {
  struct Case {
    const char* name;
    RequestNotification::Dialog dialog;
    Qt::Key key;
    bool expected;
  };
  int number = 0;
  for (const Case& item : std::vector<Case>{
           {"certificate warning, Return", RequestNotification::Dialog::kCertWarning, Qt::Key_Return, false},
           {"yes/no, Return", RequestNotification::Dialog::kYesNo, Qt::Key_Return, true},
           {"yes/no, Escape", RequestNotification::Dialog::kYesNo, Qt::Key_Escape, false},
       }) {
    SCOPED_TRACE(item.name);
    answers_.clear();
    const std::string id = "Q" + std::to_string(++number);
    manager_.handleRequests({request(id, item.dialog, "Go on?")});
    QQuickView* view = newestRequestView();
    ASSERT_NE(view, nullptr);
    // No window manager hands out the focus here: the window asks again until the server gave it, and the
    // key goes only once the scene's key handler holds the focus inside the window.
    ASSERT_TRUE(waitFor([&] {
      if (!view->isActive())
        view->requestActivate();
      return view->isActive() && view->activeFocusItem() != nullptr;
    }));
    QTest::keyClick(view, item.key);
    ASSERT_TRUE(waitFor([&] { return !answers_.empty(); }));
    EXPECT_EQ(answers_[0].notificationId, id);
    EXPECT_EQ(answers_[0].result, item.expected);
    EXPECT_FALSE(manager_.hasWindow(id));  // the window closed before the answer left
  }
}

}  // namespace
}  // namespace orvanta
