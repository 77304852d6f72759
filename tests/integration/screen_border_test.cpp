#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/statusbar/qt/fake_session_loops.h"
#include "client/ui/statusbar/qt/screen_border_frame_manager.h"
#include "client/ui/statusbar/qt/session_view_model.h"
#include "client/ui/statusbar/qt/streaming_view_model.h"
#include "platform/input/input_injector.h"
#include "tests/integration/input_test_support.h"
#include "tests/integration/qt_two_monitor_desktop.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

Q_IMPORT_QML_PLUGIN(Orvanta_StatusBarPlugin)

// The red frame around the shared display and the status bar's own buttons, as real X windows.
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

struct Frame {
  int x, y, width, height;
  bool operator==(const Frame&) const = default;
};

// What the X server itself shows: the mapped, override-redirect windows at the top level.
class XProbe {
 public:
  XProbe() : display_(XOpenDisplay(nullptr)) {}
  ~XProbe() {
    if (display_)
      XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }

  std::vector<Frame> shownFrames() {
    XSync(display_, False);
    std::vector<Frame> frames;
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count))
      return frames;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable &&
          attributes.override_redirect)
        frames.push_back({attributes.x, attributes.y, attributes.width, attributes.height});
    }
    XFree(children);
    return frames;
  }

  unsigned long pixel(int x, int y) {
    XSync(display_, False);
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
      return 0xFFFFFFFF;
    const unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return value;
  }

  // The rectangles through which the window takes pointer input.
  int inputRectangles(Window window) {
    int count = 0, ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display_, window, ShapeInput, &count, &ordering);
    if (rectangles)
      XFree(rectangles);
    return count;
  }

 private:
  Display* display_;
};

StreamingModel sharing(StreamingModel::StreamingState::Kind state, uint32_t current) {
  StreamingModel model;
  model.state.kind = state;
  model.currentDisplayID = current;
  StreamingDisplay left;
  left.id = 1;
  left.frame = {0, 0, 1440, 1080};
  StreamingDisplay right;
  right.id = 2;
  right.frame = {1440, 0, 480, 1080};
  model.displays = {left, right};
  return model;
}

class ScreenBorderTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::QtTwoMonitorDesktop::start("orvanta_screen_border_integration_tests");
  }
  static void TearDownTestSuite() { test::QtTwoMonitorDesktop::stop(); }
  void SetUp() override {
    if (!test::QtTwoMonitorDesktop::setupError().empty())
      GTEST_FAIL() << test::QtTwoMonitorDesktop::setupError();
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this] { return ServiceEntry<ControllerService>::of(loops_); };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(loops_); };
    services_ = TheServices::create(factories);
    ApplicationModel able;
    able.ableToShareScreen = true;
    loops_->application->model.set(able);
  }
  void TearDown() override {
    if (services_)
      services_->dispose();
  }

  std::shared_ptr<test::FakeSessionLoops> loops_ = std::make_shared<test::FakeSessionLoops>();
  std::shared_ptr<TheServices> services_;
};

constexpr unsigned long kRed = 0xFF0000;

TEST_F(ScreenBorderTest, HeadlessFrameSurroundsTheSharedMonitorAndGoesWhenTheStreamStops) {
  XProbe probe;
  ASSERT_TRUE(probe.ok());
  const Frame right{1440, 0, 480, 1080};
  {
    ScreenBorderFrameManager manager;
    manager.startObserving(services_);
    loops_->streaming->model.set(sharing(StreamingModel::StreamingState::Kind::active, 2));
    ASSERT_TRUE(processEventsUntil([&] { return manager.panel() && manager.panel()->isExposed(); }));
    ASSERT_TRUE(processEventsUntil([&] { return probe.shownFrames() == std::vector<Frame>{right}; }));
    // A red ring on the monitor's edge; the monitor shows through inside and takes the pointer there.
    ASSERT_TRUE(processEventsUntil([&] { return probe.pixel(1441, 540) == kRed; }));
    EXPECT_EQ(probe.pixel(1918, 540), kRed);
    EXPECT_NE(probe.pixel(1680, 540), kRed);
    EXPECT_NE(probe.pixel(700, 540), kRed);
    EXPECT_EQ(probe.inputRectangles(manager.panel()->winId()), 0);

    // Sharing the other monitor moves the one frame there.
    loops_->streaming->model.set(sharing(StreamingModel::StreamingState::Kind::active, 1));
    ASSERT_TRUE(processEventsUntil([&] {
      return probe.shownFrames() == std::vector<Frame>{{0, 0, 1440, 1080}};
    }));

    loops_->streaming->model.set(sharing(StreamingModel::StreamingState::Kind::stopped, 1));
    ASSERT_TRUE(processEventsUntil([&] { return probe.shownFrames().empty(); }));
    EXPECT_EQ(manager.panel(), nullptr);
    EXPECT_NE(probe.pixel(1, 540), kRed);

    // Shown again, then the manager goes: it takes its frame along.
    loops_->streaming->model.set(sharing(StreamingModel::StreamingState::Kind::active, 2));
    ASSERT_TRUE(processEventsUntil([&] { return probe.shownFrames() == std::vector<Frame>{right}; }));
  }
  ASSERT_TRUE(processEventsUntil([&] { return probe.shownFrames().empty(); }));
}

// The frame comes, moves and goes with the stream without ever counting as a window the user closed: with no
// other window on screen that would end a client whose interface is shown.
TEST_F(ScreenBorderTest, TheFrameGoingNeverCountsAsTheLastWindowClosed) {
  XProbe probe;
  ASSERT_TRUE(probe.ok());
  using Kind = StreamingModel::StreamingState::Kind;
  const bool quitsOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
  QGuiApplication::setQuitOnLastWindowClosed(false);
  int lastWindowClosed = 0;
  const auto counting =
      QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { ++lastWindowClosed; });
  // The toolkit speaks of the last window only inside the application's event loop.
  QTimer::singleShot(0, [&] {
    {
      ScreenBorderFrameManager manager;
      manager.startObserving(services_);
      loops_->streaming->model.set(sharing(Kind::active, 2));
      EXPECT_TRUE(processEventsUntil([&] {
        return probe.shownFrames() == std::vector<Frame>{{1440, 0, 480, 1080}};
      }));
      loops_->streaming->model.set(sharing(Kind::active, 1));
      EXPECT_TRUE(processEventsUntil([&] {
        return probe.shownFrames() == std::vector<Frame>{{0, 0, 1440, 1080}};
      }));
      loops_->streaming->model.set(sharing(Kind::stopped, 1));
      EXPECT_TRUE(processEventsUntil([&] { return probe.shownFrames().empty(); }));
      loops_->streaming->model.set(sharing(Kind::active, 2));
      EXPECT_TRUE(processEventsUntil([&] { return probe.shownFrames().size() == 1; }));
    }
    EXPECT_TRUE(processEventsUntil([&] { return probe.shownFrames().empty(); }));
    QCoreApplication::exit(0);
  });
  QCoreApplication::exec();
  QObject::disconnect(counting);
  QGuiApplication::setQuitOnLastWindowClosed(quitsOnLastWindow);
  EXPECT_EQ(lastWindowClosed, 0);
}

TEST_F(ScreenBorderTest, StreamingViewModelShowsItsOwnFrameWhileTheStreamRuns) {
  XProbe probe;
  ASSERT_TRUE(probe.ok());
  loops_->streaming->model.set(sharing(StreamingModel::StreamingState::Kind::active, 2));
  StreamingViewModel viewModel(services_);
  ASSERT_TRUE(processEventsUntil([&] {
    return probe.shownFrames() == std::vector<Frame>{{1440, 0, 480, 1080}};
  }));
  loops_->streaming->model.set(sharing(StreamingModel::StreamingState::Kind::paused, 2));
  ASSERT_TRUE(processEventsUntil([&] { return probe.shownFrames().empty(); }));
}

TEST_F(ScreenBorderTest, StatusBarButtonsAnswerOnlyTheLocalUser) {
  // The bar's own view models live on the process's registry.
  auto loops = test::sharedFakeLoops();
  SessionModel session;
  session.state = SessionModel::SessionState::started();
  loops->session->model.set(session);
  SessionViewModel sessionViewModel(TheServices::shared());
  QQuickView view;
  setUpFoundationEngine(*view.engine());
  QQmlComponent component(view.engine());
  component.setData("import QtQuick\nimport Orvanta.StatusBar\nSessionStatusBar { width: 600 }\n", QUrl());
  auto* bar = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
      {{"sessionViewModel", QVariant::fromValue<QObject*>(&sessionViewModel)}}));
  ASSERT_NE(bar, nullptr) << component.errorString().toStdString();
  view.setContent(QUrl(), &component, bar);
  view.setFlags(Qt::FramelessWindowHint);
  view.setPosition(100, 100);
  view.show();
  ASSERT_TRUE(processEventsUntil([&] { return view.isExposed(); }));
  QQuickItem* pause = nullptr;
  ASSERT_TRUE(processEventsUntil([&] {
    for (auto* candidate : bar->findChildren<QQuickItem*>("pauseButton"))
      if (candidate->isVisible() && candidate->width() > 0)
        pause = candidate;
    return pause != nullptr;
  }));
  const QPoint at = pause->mapToGlobal(QPointF(pause->width() / 2, pause->height() / 2)).toPoint();

  auto injector = platform::makeX11InputInjector();
  ASSERT_NE(injector, nullptr);
  injector->moveTo(at.x(), at.y());
  injector->button(platform::PointerButton::left, true);
  injector->button(platform::PointerButton::left, false);
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  local.click(at.x(), at.y());
  // The local click comes after the injected one, so once it has arrived the first has been handled.
  ASSERT_TRUE(processEventsUntil([&] { return !loops->sessionEvents().empty(); }));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_EQ(loops->sessionEvents().size(), 1U);
}

}  // namespace
}  // namespace orvanta
