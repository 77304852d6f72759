// What the technician sees while the privacy curtain is on: the media bridge streams the right monitor of the
// private X server through our media stand-in, the technician turns the curtain on through the Node peer, and
// the tiles show the desktop under the curtain, never the curtain, also when the curtain's windows are made
// only after the stream started. The bridge's channels and proxy source are stand-ins here (they belong to the
// transport).

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>
#include <QRegion>
#include <QSurfaceFormat>

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "client/media/fake_media_bridge_links.h"
#include "client/media/the_media_service.h"
#include "platform/media/media_stand_in.h"
#include "platform/media/qt/static_text_renderer_qt.h"
#include "platform/x11/display_list.h"
#include "platform/x11/screen_capturer.h"
#include "tests/integration/media_test_support.h"
#include "tests/integration/screen_loops_fixture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using test::pumpFor;
using test::pumpUntil;

bool near(const QColor& a, const QColor& b, int tolerance = 16) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string text(const QColor& color) {
  return std::to_string(color.red()) + "," + std::to_string(color.green()) + "," +
         std::to_string(color.blue());
}

// The bridge's tiles, decoded into the picture they add up to; counts the tiles that show the curtain's colour.
class TileRecorder final : public MediaChannels {
 public:
  explicit TileRecorder(QColor curtain) : curtain_(curtain) {}

  void sendSignalling(const std::string&, const std::string&) override {}
  void requestSet(const std::string&,
                  std::optional<std::string>,
                  nlohmann::json,
                  const std::string&,
                  Acknowledgement completion) override {
    if (completion)
      completion(std::nullopt);
  }
  bool sendTiles(std::vector<MediaTile> tiles, double width, double height) override {
    std::lock_guard guard(lock_);
    const QSize size(static_cast<int>(width), static_cast<int>(height));
    if (size.isEmpty()) {
      ++badTiles_;
      return true;
    }
    if (picture_.size() != size) {
      picture_ = QImage(size, QImage::Format_RGB32);
      picture_.fill(Qt::black);
    }
    QPainter painter(&picture_);
    for (const auto& tile : tiles) {
      QImage decoded = QImage::fromData(tile.jpegData.data(), static_cast<int>(tile.jpegData.size()), "JPEG");
      if (decoded.isNull()) {
        ++badTiles_;
        continue;
      }
      decoded = decoded.convertToFormat(QImage::Format_RGB32);
      int curtainPixels = 0;
      for (int y = 0; y < decoded.height(); ++y)
        for (int x = 0; x < decoded.width(); ++x)
          curtainPixels += near(decoded.pixelColor(x, y), curtain_);
      if (curtainPixels > decoded.width() * decoded.height() / 100)
        ++curtainTiles_;
      painter.drawImage(tile.x, tile.y, decoded);
    }
    return true;
  }

  QColor colorAt(int x, int y) {
    std::lock_guard guard(lock_);
    return picture_.valid(x, y) ? picture_.pixelColor(x, y) : QColor(Qt::black);
  }
  int curtainTiles() {
    std::lock_guard guard(lock_);
    return curtainTiles_;
  }
  int badTiles() {
    std::lock_guard guard(lock_);
    return badTiles_;
  }

 private:
  const QColor curtain_;
  std::mutex lock_;
  QImage picture_;
  int curtainTiles_ = 0;
  int badTiles_ = 0;
};

// The desktop under the curtain: one colour over a monitor, repainted by Qt whenever the server asks.
class Backdrop final : public QRasterWindow {
 public:
  Backdrop(const QRect& frame, QColor color) : color_(color) {
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    setGeometry(frame);
  }
  void setColor(QColor color) {
    color_ = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), color_);
  }

 private:
  QColor color_;
};

// A see-through window over the desktop, as a screen border or an annotation overlay is: empty but for an
// opaque band along its top.
class SeeThrough final : public QRasterWindow {
 public:
  SeeThrough(const QRect& frame, QColor band) : band_(band) {
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    QSurfaceFormat format;
    format.setAlphaBufferSize(8);
    setFormat(format);
    setGeometry(frame);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(0, 0), size()), Qt::transparent);
    painter.fillRect(QRect(0, 0, width(), 100), band_);
  }

 private:
  QColor band_;
};

struct CaptureCase {
  const char* name;
  // Whether the streaming model knows the monitors (and so the curtain has its windows) before the stream
  // starts, or only once it runs.
  bool displaysBeforeTheStream;
};

void PrintTo(const CaptureCase& item, std::ostream* out) {
  *out << item.name;
}

class CurtainCaptureTest : public test::ScreenLoopsTest, public testing::WithParamInterface<CaptureCase> {
 protected:
  void SetUp() override {
    tiles_ = std::make_shared<TileRecorder>(defaultCurtainColors().background);
    TheMediaService::Parts parts;
    parts.framework = std::make_shared<platform::MediaStandIn>(platform::MediaStandIn::Parts{
        std::shared_ptr<platform::ScreenCapturer>(platform::makeX11ScreenCapturer()),
        std::shared_ptr<platform::DisplayList>(platform::makeX11DisplayList()), nullptr, 256});
    parts.channels = tiles_;
    parts.textRenderer = std::shared_ptr<platform::StaticTextRenderer>(platform::makeQtStaticTextRenderer());
    parts.mainQueue = std::make_shared<test::ThreadMainQueue>();
    // The right monitor, 480 x 1080 at (1440, 0), is the shared display.
    parts.currentDisplayID = [this] { return monitors_[1].id; };
    parts.currentScreen = [this] { return OVScreen(monitors_[1]); };
    parts.sessionPaused = [] { return std::optional<bool>(false); };
    bridge_ = std::make_shared<TheMediaService>(std::move(parts));
    bridge_->initialize();
    // No proxy in the way: the transport loop hands the bridge its proxy source in the application.
    bridge_->setProxySource(std::make_shared<FakeMediaProxySource>());
    media_ = bridge_;
    ScreenLoopsTest::SetUp();
  }
  void TearDown() override {
    if (bridge_)
      bridge_->stop();
    ScreenLoopsTest::TearDown();
  }

  // The streamed picture shows `color` at the top, the middle (under the curtain's shield) and the bottom.
  bool showsEverywhere(const QColor& color) {
    for (const QPoint& point : {QPoint(20, 20), QPoint(240, 400), QPoint(240, 700), QPoint(460, 1060)})
      if (!near(tiles_->colorAt(point.x(), point.y()), color))
        return false;
    return true;
  }

  std::shared_ptr<TileRecorder> tiles_;
  std::shared_ptr<TheMediaService> bridge_;
};

TEST_P(CurtainCaptureTest, TheStreamShowsTheDesktopUnderTheCurtain) {
  const QColor green(0, 200, 0);
  const QColor blue(30, 60, 220);
  ASSERT_FALSE(near(green, defaultCurtainColors().background));
  ASSERT_FALSE(near(blue, defaultCurtainColors().background));

  const StreamingModel monitors = models_->streaming->data();
  if (!GetParam().displaysBeforeTheStream) {
    StreamingModel none = monitors;
    none.displays.clear();
    models_->streaming->set(none);
  }
  Backdrop backdrop(QRect(1440, 0, 480, 1080), green);
  backdrop.show();
  ASSERT_TRUE(pumpUntil([&] { return backdrop.isExposed(); }));

  join(RcInterruptPolicy::interrupt);
  makeRemoteControl();
  startRemoteControl();
  attachCurtain();
  EXPECT_EQ(curtainWindows_.size(), GetParam().displaysBeforeTheStream ? 2u : 0u);

  bridge_->setStreamingMode(MediaStreamingMode::tiles);
  ASSERT_TRUE(pumpUntil([&] { return showsEverywhere(green); })) << text(tiles_->colorAt(240, 400));

  if (!GetParam().displaysBeforeTheStream) {
    models_->streaming->set(monitors);
    ASSERT_TRUE(pumpUntil([&] { return curtainWindows_.size() == 2; }));
  }
  publish(R"(["privacycurtain", {"value": 1, "s": "tech-1"}, "enabled"])");
  ASSERT_TRUE(pumpUntil([&] { return curtainsExposed(2); }));

  // The curtain is on the screen itself (once it has painted)...
  auto plain = platform::makeX11ScreenCapturer();
  std::string error;
  const auto curtainOnScreen = [&] {
    platform::Image screen;
    if (auto taken = plain->capture(platform::Rect{1440, 0, 480, 1080}, {}, screen); !taken) {
      error = taken.error().message;
      return false;
    }
    const uint8_t* corner = screen.pixel(20, 20);
    return near(QColor(corner[0], corner[1], corner[2]), defaultCurtainColors().background);
  };
  EXPECT_TRUE(pumpUntil(curtainOnScreen)) << "the curtain should cover the shared display " << error;
  plain.reset();

  // ...while the stream goes on showing the desktop under it, also as the desktop changes.
  backdrop.setColor(blue);
  ASSERT_TRUE(pumpUntil([&] { return showsEverywhere(blue); })) << text(tiles_->colorAt(240, 400));
  pumpFor(500ms);
  EXPECT_TRUE(showsEverywhere(blue));
  EXPECT_EQ(tiles_->curtainTiles(), 0);
  EXPECT_EQ(tiles_->badTiles(), 0);

  // A see-through window over the desktop, above the curtain too: the stream shows the desktop through it
  // where it is empty, and its band where it is not.
  const QColor red(220, 30, 30);
  SeeThrough overlay(QRect(1440, 0, 480, 1080), red);
  overlay.show();
  ASSERT_TRUE(pumpUntil([&] { return overlay.isExposed(); }));
  overlay.raise();
  EXPECT_TRUE(pumpUntil([&] { return near(tiles_->colorAt(240, 50), red); }))
      << text(tiles_->colorAt(240, 50));
  EXPECT_TRUE(near(tiles_->colorAt(240, 700), blue)) << text(tiles_->colorAt(240, 700));

  // A shaped window, a frame as the screen border is: the stream shows the desktop inside it.
  const QColor yellow(230, 210, 20);
  Backdrop frame(QRect(1440, 0, 480, 1080), yellow);
  frame.setMask(QRegion(0, 0, 480, 1080) - QRegion(40, 200, 400, 840));
  frame.show();
  ASSERT_TRUE(pumpUntil([&] { return frame.isExposed(); }));
  frame.raise();
  EXPECT_TRUE(pumpUntil([&] { return near(tiles_->colorAt(20, 600), yellow); }))
      << text(tiles_->colorAt(20, 600));
  EXPECT_TRUE(near(tiles_->colorAt(240, 700), blue)) << text(tiles_->colorAt(240, 700));
}

INSTANTIATE_TEST_SUITE_P(Curtains,
                         CurtainCaptureTest,
                         testing::Values(CaptureCase{"MadeBeforeTheStream", true},
                                         CaptureCase{"MadeAfterTheStreamStarted", false}),
                         [](const testing::TestParamInfo<CaptureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvanta
