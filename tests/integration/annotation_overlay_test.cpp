#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "client/collaboration/annotation_colors.h"
#include "client/collaboration/events/laser_pointer_model.h"
#include "client/framework/observe/published.h"
#include "client/framework/qt/qt_main_queue.h"
#include "client/media/events/streaming_model.h"
#include "client/ui/collaboration/qt/the_laser_pointer_service.h"
#include "client/ui/collaboration/qt/whiteboard_overlay_manager.h"
#include "tests/integration/x11_test_support.h"

namespace orvanta::test {
// A left click through XTest at a root position (annotation_x11_click.cpp).
bool fakeClick(int x, int y);
}  // namespace orvanta::test

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// A plain white window under the overlays that counts the clicks it gets.
class TestWindow final : public QRasterWindow {
 public:
  int presses = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
  }
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

void pump(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

QImage screen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// One pixel of the screen: a grab this small is quick enough to catch short animations such as the dot's pulse.
QRgb pixelAt(int x, int y) {
  return QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0);
}

void click(int x, int y) {
  ASSERT_TRUE(test::fakeClick(x, y));
}

template <typename M>
class Source final : public ProvidesData<M> {
 public:
  M data() const override { return model.get(); }
  Publisher<M> dataPublisher() const override { return model.publisher(); }
  Published<M> model;
};

class Models final : public ServiceBase, public DataModelService {
 public:
  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(StreamingModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StreamingModel>>(streaming));
    if (type == typeid(LaserPointerModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<LaserPointerModel>>(laser));
    return std::nullopt;
  }
  std::shared_ptr<Source<StreamingModel>> streaming = std::make_shared<Source<StreamingModel>>();
  std::shared_ptr<Source<LaserPointerModel>> laser = std::make_shared<Source<LaserPointerModel>>();
};

const StreamingDisplay kDisplay{1, {1920, 1080}, {0, 0, 1920, 1080}, false, std::nullopt};

class AnnotationOverlayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    xvfb = new test::XvfbServer();
    ASSERT_TRUE(xvfb->start(error)) << error;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "orvanta_annotation_integration_tests";
    static char* argv[] = {name, nullptr};
    application = new QGuiApplication(argc, argv);
  }

  void SetUp() override {
    background.setGeometry(0, 0, 1920, 1080);
    background.show();
    ASSERT_TRUE(pumpUntil([&] { return background.isExposed(); }));
    pump(200ms);
  }

  static test::XvfbServer* xvfb;
  static QGuiApplication* application;
  TestWindow background;
};

test::XvfbServer* AnnotationOverlayTest::xvfb = nullptr;
QGuiApplication* AnnotationOverlayTest::application = nullptr;

WhiteboardShapeMessage line(std::string id, const std::string& path) {
  WhiteboardShapeMessage shape;
  shape.id = std::move(id);
  shape.path = path;
  shape.strokeWidth = 8;
  shape.strokeOpacity = 1;
  shape.strokeColor = "blue";
  return shape;
}

bool isBlue(QRgb pixel) {
  return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}
bool isRed(QRgb pixel) {
  return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}
bool isWhite(QRgb pixel) {
  return qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240;
}

TEST_F(AnnotationOverlayTest, TheDrawingShowsOverOtherWindowsLetsClicksThroughAndNeverTakesFocus) {
  DefaultAnnotationPalette palette;
  WhiteboardOverlayManager manager(palette);
  manager.showOverlay(kDisplay);
  manager.drawShape(line("s1", "M 100 100 L 400 100"));
  ASSERT_TRUE(pumpUntil([&] { return manager.window()->isExposed(); }));
  EXPECT_TRUE(pumpUntil([&] { return isBlue(screen().pixel(250, 100)); }));

  QImage shot = screen();
  EXPECT_TRUE(isWhite(shot.pixel(250, 300)));
  EXPECT_TRUE(isWhite(shot.pixel(1000, 600)));

  click(250, 100);
  EXPECT_TRUE(pumpUntil([&] { return background.presses == 1; }));
  EXPECT_NE(QGuiApplication::focusWindow(), manager.window());
  EXPECT_FALSE(manager.window()->isActive());

  // The same id again replaces its layer.
  manager.drawShape(line("s1", "M 100 500 L 400 500"));
  EXPECT_TRUE(
      pumpUntil([&] { return isWhite(screen().pixel(250, 100)) && isBlue(screen().pixel(250, 500)); }));
  EXPECT_EQ(manager.canvas().layers().size(), 1u);

  // While the stream is paused the overlay is unmapped and empty.
  manager.hideOverlay();
  EXPECT_FALSE(manager.window()->isVisible());
  EXPECT_TRUE(manager.canvas().layers().empty());
  EXPECT_TRUE(pumpUntil([&] { return isWhite(screen().pixel(250, 500)); }));
  manager.closeOverlay();
}

TEST_F(AnnotationOverlayTest, TheDotIsCentredOnThePositionAndPulsesOnAClick) {
  auto models = std::make_shared<Models>();
  StreamingModel streaming;
  streaming.currentDisplayID = 1;
  streaming.displays = {kDisplay};
  models->streaming->model.set(streaming);
  LaserPointerModel laser;
  laser.started = true;
  laser.screenId = 1;
  models->laser->model.set(laser);
  // The dot's glides and pulses follow this clock, so each step is looked at on the screen at a set point of
  // its animation however slowly a loaded machine draws the frames.
  double now = 0;
  TheLaserPointerService service({models, QtMainQueue::shared(), [&now] { return now; }});
  // Moves and clicks are applied on the main queue: the clock may only go on once the dot started moving.
  auto started = [&] { return pumpUntil([&] { return service.dot() && service.dot()->animating(now); }); };

  // (100, 1030) from the bottom-left is (100, 50) on the display.
  service.movePointer(100, 1030);
  ASSERT_TRUE(pumpUntil([&] { return service.window() && service.window()->isExposed(); }));
  ASSERT_TRUE(started());
  now = 1;
  EXPECT_TRUE(pumpUntil([&] { return isRed(screen().pixel(100, 50)); }))
      << std::hex << screen().pixel(100, 50) << " " << screen().pixel(108, 50) << " "
      << screen().pixel(500, 500) << " " << screen().pixel(960, 540) << " mask "
      << service.window()->mask().boundingRect().x() << "," << service.window()->mask().boundingRect().y()
      << " exposed " << service.window()->isExposed() << " visible " << service.dot()->visible();
  EXPECT_TRUE(isWhite(screen().pixel(100, 70)));
  EXPECT_TRUE(isWhite(screen().pixel(108, 50)));

  // A click swells the dot (22.5 across at its widest, a third of a second in) and shrinks it back to 10.
  service.pulsePointer(100, 1030);
  ASSERT_TRUE(started());
  now = 1 + LaserDot::kPulseSeconds;
  EXPECT_TRUE(pumpUntil([&] { return isRed(pixelAt(108, 50)); }));
  now = 2;
  EXPECT_TRUE(pumpUntil([&] { return isWhite(pixelAt(108, 50)); }));
  EXPECT_TRUE(isRed(screen().pixel(100, 50)));

  // A burst of moves ends at the last position (moves that reach the main queue late start their glide later:
  // the clock goes on past each, a step a look). Each look reads its two pixels only: two grabs of the whole
  // screen a step took a loaded machine past the wait's 5 s before the last glide.
  for (int i = 0; i < 30; ++i)
    service.movePointer(200 + i * 10, 1080 - 400);
  EXPECT_TRUE(pumpUntil([&] {
    if (service.dot()->animating(now))
      now += 1;
    return isRed(pixelAt(490, 400)) && isWhite(pixelAt(100, 50));
  }));
  pump(300ms);
  EXPECT_TRUE(isRed(screen().pixel(490, 400)));

  service.closePointer();
  ASSERT_TRUE(pumpUntil([&] { return service.window() == nullptr; }));
}

}  // namespace
}  // namespace orvanta
