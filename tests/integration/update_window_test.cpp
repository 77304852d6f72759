// The update window on a real X server: a focus request before any screen shows an empty 450 x 200 window,
// centred, frameless; hiding keeps it for the next screen.

#include <chrono>
#include <cstdlib>

#include <QGuiApplication>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "client/update/app_updater.h"
#include "client/update/fake_updater_object.h"
#include "client/update/qt/update_window_qt.h"
#include "tests/integration/x11_test_support.h"
#include "tests/support/eventually.h"

// Last: Xlib's macros would break the Qt headers.
#include <X11/Xlib.h>

namespace orvanta {
namespace {

struct MappedWindow {
  bool viewable = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

MappedWindow inspect(unsigned long id) {
  MappedWindow result;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return result;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, id, &attributes) != 0) {
    result.viewable = attributes.map_state == IsViewable;
    result.width = attributes.width;
    result.height = attributes.height;
    Window child = 0;
    XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &result.x, &result.y, &child);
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

TEST(UpdateWindowXvfbTest, FocusBeforeAnyScreenShowsAnEmptyCentredWindow) {
  test::XvfbServer xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.start(error)) << error;
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int argc = 1;
  char name[] = "update_window_test";
  char* argv[] = {name, nullptr};
  QGuiApplication application(argc, argv);

  QtUpdateWindow* made = nullptr;
  AppUpdaterEnvironment environment;
  environment.mainExecutor = qtMainExecutor();
  auto engine = std::make_shared<FakeUpdaterObject>();
  environment.makeUpdaterObject = [engine](AppUpdater&) { return engine; };
  environment.makeWindow = [&made] {
    auto window = std::make_unique<QtUpdateWindow>();
    made = window.get();
    return window;
  };
  auto updater = AppUpdater::create(environment);
  updater->showUpdateInFocus();
  ASSERT_NE(made, nullptr);
  const unsigned long id = made->window().winId();
  ASSERT_TRUE(waitFor([&] { return inspect(id).viewable; }));
  const auto shown = inspect(id);
  EXPECT_EQ(shown.width, 450);
  EXPECT_EQ(shown.height, 200);
  EXPECT_EQ(shown.x, (1920 - 450) / 2);
  EXPECT_EQ(shown.y, (1080 - 200) / 2);
  EXPECT_TRUE(made->window().flags().testFlag(Qt::FramelessWindowHint));

  // Dismissing hides the window; the next screen uses the same one.
  updater->dismissUpdateInstallation();
  ASSERT_TRUE(waitFor([&] { return !inspect(id).viewable; }));
  updater->showDownloadDidStartExtractingUpdate();
  ASSERT_TRUE(waitFor([&] { return inspect(id).viewable; }));
  EXPECT_EQ(made->window().winId(), id);
  // The Quick window goes before its X server does.
  updater.reset();
  QCoreApplication::processEvents();
  xvfb.stop();
}

}  // namespace
}  // namespace orvanta
