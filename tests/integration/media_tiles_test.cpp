#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "client/media/physical_display_id.h"
#include "platform/media/media_stand_in.h"
#include "platform/x11/display_list.h"
#include "platform/x11/screen_capturer.h"
#include "tests/integration/x11_test_support.h"
#include "tests/support/eventually.h"

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace orvanta {
namespace {

using Color = std::array<uint8_t, 3>;
constexpr Color kBlack{0, 0, 0};
constexpr Color kMagenta{255, 0, 255};
constexpr Color kCyan{0, 255, 255};
constexpr std::array<Color, 4> kBars{Color{255, 0, 0}, Color{0, 255, 0}, Color{0, 0, 255},
                                     Color{255, 255, 255}};

// LEFT 1200x1080 at the origin, RIGHT 720x450 at (1200, 100): the streamed display.
constexpr platform::Rect kRight{1200, 100, 720, 450};

unsigned long pixelOf(const Color& c) {
  return (static_cast<unsigned long>(c[0]) << 16) | (static_cast<unsigned long>(c[1]) << 8) | c[2];
}

// An override-redirect window filled with solid rectangles (root coordinates); stays while the object lives.
class PaintedWindow final {
 public:
  PaintedWindow(const platform::Rect& frame, std::vector<std::pair<platform::Rect, Color>> fills)
      : frame_(frame), fills_(std::move(fills)) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr)
      return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), frame.x, frame.y,
                            static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                            &attributes);
    XSelectInput(display_, window_, ExposureMask);
    XMapRaised(display_, window_);
    XEvent event;
    do {
      XWindowEvent(display_, window_, ExposureMask, &event);
    } while (event.xexpose.count != 0);
    paint(fills_);
  }
  ~PaintedWindow() {
    if (display_ != nullptr) {
      XDestroyWindow(display_, window_);
      XCloseDisplay(display_);
    }
  }
  PaintedWindow(const PaintedWindow&) = delete;
  PaintedWindow& operator=(const PaintedWindow&) = delete;

  bool ok() const { return display_ != nullptr; }
  uint32_t id() const { return static_cast<uint32_t>(window_); }

  void paint(const std::vector<std::pair<platform::Rect, Color>>& fills) {
    GC gc = XCreateGC(display_, window_, 0, nullptr);
    for (const auto& [rect, color] : fills) {
      XSetForeground(display_, gc, pixelOf(color));
      XFillRectangle(display_, window_, gc, rect.x - frame_.x, rect.y - frame_.y,
                     static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height));
    }
    XFreeGC(display_, gc);
    XSync(display_, False);
  }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
  platform::Rect frame_;
  std::vector<std::pair<platform::Rect, Color>> fills_;
};

// Collects tile batches and keeps the picture they add up to.
class TileCollector final : public platform::MediaFrameworkDelegate {
 public:
  bool sendChannelMessage(const std::string&, const std::string&) override { return true; }
  bool sendTiles(std::vector<platform::TileBox> tiles) override {
    std::lock_guard<std::mutex> guard(lock_);
    std::set<std::string> names;
    for (const auto& tile : tiles) {
      names.insert("t" + std::to_string(tile.gridX) + "x" + std::to_string(tile.gridY));
      platform::Image decoded = decode(tile.jpegData);
      if (decoded.width != tile.width || decoded.height != tile.height) {
        ++badTiles_;
        continue;
      }
      if (picture_.width < tile.x + tile.width || picture_.height < tile.y + tile.height) {
        platform::Image grown(std::max(picture_.width, tile.x + tile.width),
                              std::max(picture_.height, tile.y + tile.height));
        for (int y = 0; y < picture_.height; ++y)
          std::copy_n(picture_.pixel(0, y), picture_.width * 4, grown.pixel(0, y));
        picture_ = std::move(grown);
      }
      for (int y = 0; y < tile.height; ++y)
        std::copy_n(decoded.pixel(0, y), tile.width * 4, picture_.pixel(tile.x, tile.y + y));
    }
    batches_.push_back(std::move(names));
    return true;
  }
  void onLogMessage(int, const std::string&) override {}
  void onRtcStateChanged(int) override {}
  void onFailure(int type, const std::string& error) override {
    std::lock_guard<std::mutex> guard(lock_);
    failures_.push_back(std::to_string(type) + " " + error);
  }

  std::vector<std::set<std::string>> batches() {
    std::lock_guard<std::mutex> guard(lock_);
    return batches_;
  }
  // The colour of the composed picture at (x, y) of the frame; black when nothing covers it yet.
  Color colorAt(int x, int y) {
    std::lock_guard<std::mutex> guard(lock_);
    if (x >= picture_.width || y >= picture_.height)
      return kBlack;
    const uint8_t* p = picture_.pixel(x, y);
    return Color{p[0], p[1], p[2]};
  }
  int badTiles() {
    std::lock_guard<std::mutex> guard(lock_);
    return badTiles_;
  }
  std::vector<std::string> failures() {
    std::lock_guard<std::mutex> guard(lock_);
    return failures_;
  }

 private:
  static platform::Image decode(const std::vector<uint8_t>& jpeg) {
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    platform::Image out;
    if (tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace) ==
        0) {
      out = platform::Image(width, height);
      if (tjDecompress2(handle, jpeg.data(), jpeg.size(), out.rgba.data(), width, width * 4, height,
                        TJPF_RGBA, 0))
        out = platform::Image();
    }
    tjDestroy(handle);
    return out;
  }

  std::mutex lock_;
  std::vector<std::set<std::string>> batches_;
  platform::Image picture_;
  int badTiles_ = 0;
  std::vector<std::string> failures_;
};

bool near(const Color& a, const Color& b, int tolerance = 24) {
  for (size_t i = 0; i < 3; ++i) {
    if (std::abs(int(a[i]) - int(b[i])) > tolerance)
      return false;
  }
  return true;
}

std::string text(const Color& c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

class MediaTilesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new test::XvfbServer();
    std::string error;
    if (!server_->start(error)) {
      setupError_ = new std::string(error);
      return;
    }
    for (const auto& command : std::vector<std::vector<std::string>>{
             {"xrandr", "--setmonitor", "LEFT", "1200/317x1080/286+0+0", "screen"},
             {"xrandr", "--setmonitor", "*RIGHT", "720/190x450/119+1200+100", "none"}}) {
      auto result = test::runCommand(command);
      if (!result.exited || result.status != 0) {
        setupError_ = new std::string("xrandr failed: " + result.output);
        return;
      }
    }
  }
  static void TearDownTestSuite() {
    if (server_ != nullptr)
      server_->stop();
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (setupError_ != nullptr)
      GTEST_FAIL() << *setupError_;
  }

  static uint32_t rightDisplayId() {
    for (const auto& display : platform::makeX11DisplayList()->displays()) {
      if (display.name == "RIGHT")
        return display.id;
    }
    return 0;
  }

  static test::XvfbServer* server_;
  static std::string* setupError_;
};

test::XvfbServer* MediaTilesTest::server_ = nullptr;
std::string* MediaTilesTest::setupError_ = nullptr;

TEST_F(MediaTilesTest, MonitorsLaidOutByHandGetDistinctPhysicalIds) {
  auto displays = platform::makeX11DisplayList()->displays();
  ASSERT_EQ(displays.size(), 2u);
  std::set<std::string> ids;
  for (const auto& display : displays) {
    EXPECT_FALSE(display.edid.has_value()) << display.name;
    ids.insert(physicalDisplayID(display));
  }
  EXPECT_EQ(ids, (std::set<std::string>{"monitor:LEFT", "monitor:RIGHT"}));
}

TEST_F(MediaTilesTest, TilesOfAKnownPatternThenOnlyChangedTilesAndExcludedWindowsLeftOut) {
  std::shared_ptr<platform::ScreenCapturer> capturer = platform::makeX11ScreenCapturer();
  // The capturer connects before anything is drawn, as the client's does long before a curtain goes up.
  platform::Image warmUp;
  auto taken = capturer->capture(kRight, {}, warmUp);
  ASSERT_TRUE(taken) << taken.error().message;

  std::vector<std::pair<platform::Rect, Color>> bars;
  for (int i = 0; i < 4; ++i)
    bars.push_back({platform::Rect{kRight.x + i * 180, kRight.y, 180, kRight.height}, kBars[size_t(i)]});
  PaintedWindow pattern(kRight, bars);
  ASSERT_TRUE(pattern.ok());
  // A curtain-like window excluded before the start, over the first bar.
  PaintedWindow early(platform::Rect{kRight.x + 20, kRight.y + 300, 100, 100},
                      {{platform::Rect{kRight.x + 20, kRight.y + 300, 100, 100}, kMagenta}});
  ASSERT_TRUE(early.ok());

  auto collector = std::make_shared<TileCollector>();
  platform::MediaStandIn framework(
      platform::MediaStandIn::Parts{capturer, platform::makeX11DisplayList(), nullptr, 256});
  auto service = framework.createService(platform::MediaConfiguration::defaultConfiguration(), collector);
  auto track = service->createScreenTrack(platform::ScreenTrackOptions::defaultOptions());
  const uint32_t right = rightDisplayId();
  ASSERT_NE(right, 0u);
  track->excludeWindow(early.id());
  track->switchScreen(right, 720, 450, 30);
  track->setStreamingMode(1);
  track->start();

  // First frame: every tile of the 3 x 2 grid, decoding to the bars (sampled away from the bar edges).
  ASSERT_TRUE(test::eventually([&] { return !collector->batches().empty(); }));
  EXPECT_EQ(collector->batches().front(),
            (std::set<std::string>{"t0x0", "t1x0", "t2x0", "t0x1", "t1x1", "t2x1"}));
  EXPECT_EQ(collector->badTiles(), 0);
  for (int bar = 0; bar < 4; ++bar) {
    for (int y : {10, 200, 440}) {
      const int x = bar * 180 + 90;
      EXPECT_TRUE(near(collector->colorAt(x, y), kBars[size_t(bar)]))
          << "bar " << bar << " at y " << y << ": " << text(collector->colorAt(x, y));
    }
  }
  // The excluded window does not show: the bar under it does.
  EXPECT_TRUE(near(collector->colorAt(70, 350), kBars[0])) << text(collector->colorAt(70, 350));
  uint64_t width = 0, height = 0;
  track->getFrameSize(width, height);
  EXPECT_EQ(width, 720u);
  EXPECT_EQ(height, 450u);

  // A still screen sends nothing more; a change inside tile 2x1 sends that tile alone.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const size_t settled = collector->batches().size();
  pattern.paint({{platform::Rect{kRight.x + 600, kRight.y + 350, 40, 40}, kCyan}});
  ASSERT_TRUE(test::eventually([&] { return near(collector->colorAt(620, 370), kCyan); }));
  auto batches = collector->batches();
  for (size_t i = settled; i < batches.size(); ++i)
    EXPECT_EQ(batches[i], std::set<std::string>{"t2x1"});

  // A window registered after the start is left out from the next frames on.
  PaintedWindow late(platform::Rect{kRight.x + 400, kRight.y + 20, 120, 120},
                     {{platform::Rect{kRight.x + 400, kRight.y + 20, 120, 120}, kMagenta}});
  ASSERT_TRUE(late.ok());
  ASSERT_TRUE(test::eventually([&] { return near(collector->colorAt(460, 80), kMagenta); }))
      << "the window should show before it is excluded";
  track->excludeWindow(late.id());
  ASSERT_TRUE(test::eventually([&] { return near(collector->colorAt(460, 80), kBars[2]); }))
      << text(collector->colorAt(460, 80));
  EXPECT_TRUE(near(collector->colorAt(70, 350), kBars[0]));
  EXPECT_TRUE(collector->failures().empty());
  track->pause();
  track.reset();
}

}  // namespace
}  // namespace orvanta
