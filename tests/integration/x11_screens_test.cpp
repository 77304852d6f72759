#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "base/base64.h"
#include "client/framework/screens/fake_ov_screen_platform.h"
#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/screens/screen_descriptions.h"
#include "client/framework/screens/screens.h"
#include "platform/x11/display_list.h"
#include "platform/x11/png_encoder.h"
#include "platform/x11/screen_capturer.h"
#include "tests/integration/x11_test_support.h"

// Xlib last: its macros (Bool, None, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvanta {
namespace {

using Color = std::array<uint8_t, 3>;
constexpr Color kYellow{255, 255, 0};
constexpr Color kMagenta{255, 0, 255};
constexpr std::array<Color, 4> kBars{Color{255, 0, 0}, Color{0, 255, 0}, Color{0, 0, 255},
                                     Color{255, 255, 255}};

// The layout: LEFT 1200x1080 at the origin (holding Xvfb's output), RIGHT 720x450 at (1200, 100), primary.
constexpr platform::Rect kLeft{0, 0, 1200, 1080};
constexpr platform::Rect kRight{1200, 100, 720, 450};

unsigned long pixelOf(const Color& c) {
  return (static_cast<unsigned long>(c[0]) << 16) | (static_cast<unsigned long>(c[1]) << 8) | c[2];
}

// An override-redirect window filled with solid rectangles; stays on screen while the object lives.
class PaintedWindow final {
 public:
  PaintedWindow(const platform::Rect& frame, const std::vector<std::pair<platform::Rect, Color>>& fills)
      : frame_(frame), fills_(fills) {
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
    XSelectInput(display_, window_, ExposureMask | StructureNotifyMask);
    XMapRaised(display_, window_);
    // Paint once the server has mapped and exposed the window.
    XEvent event;
    do {
      XWindowEvent(display_, window_, ExposureMask, &event);
    } while (event.xexpose.count != 0);
    paint();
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

 private:
  void paint() {
    GC gc = XCreateGC(display_, window_, 0, nullptr);
    for (const auto& [rect, color] : fills_) {
      XSetForeground(display_, gc, pixelOf(color));
      XFillRectangle(display_, window_, gc, rect.x - frame_.x, rect.y - frame_.y,
                     static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height));
    }
    XFreeGC(display_, gc);
    XSync(display_, False);
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  platform::Rect frame_;
  std::vector<std::pair<platform::Rect, Color>> fills_;
};

class X11ScreensTest : public testing::Test {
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
    // The capturer connects (and has the server keep each window's contents) before anything is drawn, as the
    // client's capturer does long before a privacy curtain can go up.
    OVScreenPlatform::install(nullptr);
    platform::Image warmUp;
    if (auto taken = OVScreenPlatform::current()->capturer->capture(kLeft, {}, warmUp); !taken) {
      setupError_ = new std::string("first capture failed: " + taken.error().message);
      return;
    }
    std::vector<std::pair<platform::Rect, Color>> fills{{platform::Rect{0, 0, 1920, 1080}, kYellow}};
    for (int i = 0; i < 4; ++i)
      fills.push_back(
          {platform::Rect{kRight.x + i * 180, kRight.y, 180, kRight.height}, kBars[static_cast<size_t>(i)]});
    pattern_ = new PaintedWindow(platform::Rect{0, 0, 1920, 1080}, fills);
  }

  static void TearDownTestSuite() {
    delete pattern_;
    pattern_ = nullptr;
    test::releaseScreenPlatform();  // drops the X connections before their server goes
    server_->stop();
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (setupError_ != nullptr)
      GTEST_FAIL() << *setupError_;
    ASSERT_TRUE(pattern_ != nullptr && pattern_->ok());
  }

  static ScreenDescriptions describe(bool withThumbnails) {
    test::CompletionProbe<ScreenDescriptions> probe;
    OVUtil::screensPayload(withThumbnails, probe.completion());
    auto list = probe.wait();
    return list ? *list : ScreenDescriptions();
  }

  static platform::Image thumbnailOf(const ScreenDescriptions& entry) {
    auto bytes = base64Decode(entry.value("thumbnail", std::string()));
    if (!bytes)
      return {};
    auto image = platform::decodePng(*bytes);
    return image ? *image : platform::Image();
  }

  static void expectColor(const platform::Image& image,
                          int x,
                          int y,
                          const Color& expected,
                          const char* what) {
    ASSERT_TRUE(image.valid()) << what;
    const uint8_t* p = image.pixel(x, y);
    EXPECT_EQ((Color{p[0], p[1], p[2]}), expected) << what << " at " << x << "," << y;
  }

  static test::XvfbServer* server_;
  static PaintedWindow* pattern_;
  static std::string* setupError_;
};

test::XvfbServer* X11ScreensTest::server_ = nullptr;
PaintedWindow* X11ScreensTest::pattern_ = nullptr;
std::string* X11ScreensTest::setupError_ = nullptr;

TEST_F(X11ScreensTest, DisplayListHasBothMonitorsPrimaryFirst) {
  auto displays = platform::makeX11DisplayList()->displays();
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_EQ(displays[0].name, "RIGHT");
  EXPECT_TRUE(displays[0].primary);
  EXPECT_EQ(displays[0].frame, kRight);
  EXPECT_EQ(displays[0].widthMillimeters, 190);
  EXPECT_EQ(displays[1].name, "LEFT");
  EXPECT_FALSE(displays[1].primary);
  EXPECT_EQ(displays[1].frame, kLeft);
  EXPECT_NE(displays[0].id, 0u);
  EXPECT_NE(displays[0].id, displays[1].id);
  EXPECT_FALSE(displays[1].edid.has_value()) << "Xvfb's output has no EDID";

  auto screens = OVUtil::getScreenObjects();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].frame, (OVRect{0, 0, 720, 450}));
  EXPECT_EQ(OVUtil::screen(displays[1].id).frame, (OVRect{0, 0, 1200, 1080}));
  EXPECT_EQ(OVUtil::screen(12345).UID, displays[0].id) << "unknown ids fall back to the primary";
}

TEST_F(X11ScreensTest, DescriptionsAndRectsRelativeToThePrimary) {
  auto list = describe(false);
  ASSERT_EQ(list.size(), 2u);
  auto displays = platform::makeX11DisplayList()->displays();
  auto rect = [](double l, double r, double t, double b, double w, double h) {
    return ScreenDescriptions{{"left", l},   {"right", r}, {"top", t},
                              {"bottom", b}, {"width", w}, {"height", h}};
  };
  EXPECT_EQ(list[0]["displayId"], displays[0].id);
  EXPECT_EQ(list[0]["id"], displays[0].id);
  EXPECT_EQ(list[0]["scale"], 1.0);
  EXPECT_EQ(list[0]["rect"], rect(0, 720, 0, 450, 720, 450));
  EXPECT_EQ(list[1]["displayId"], displays[1].id);
  EXPECT_EQ(list[1]["rect"], rect(-1200, 0, -100, 980, 1200, 1080));
}

TEST_F(X11ScreensTest, ThumbnailOfKnownPatternIs400Wide) {
  auto list = describe(true);
  ASSERT_EQ(list.size(), 2u);
  auto right = thumbnailOf(list[0]);
  ASSERT_TRUE(right.valid()) << list[0].dump().substr(0, 200);
  EXPECT_EQ(right.width, 400);
  EXPECT_EQ(right.height, 250);
  for (int i = 0; i < 4; ++i)
    expectColor(right, 50 + i * 100, 125, kBars[static_cast<size_t>(i)], "bar");
  auto left = thumbnailOf(list[1]);
  EXPECT_EQ(left.width, 400);
  EXPECT_EQ(left.height, 360);
  expectColor(left, 200, 180, kYellow, "left monitor");
}

TEST_F(X11ScreensTest, PrivacyCurtainIsLeftOutOfThumbnails) {
  PaintedWindow curtain(kRight, {{kRight, kMagenta}});
  ASSERT_TRUE(curtain.ok());
  auto capturer = platform::makeX11ScreenCapturer();
  platform::Image plain;
  auto taken = capturer->capture(kRight, {}, plain);
  ASSERT_TRUE(taken) << taken.error().message;
  expectColor(plain, 90, 225, kMagenta, "without exclusion the curtain shows");

  OVScreenPlatform::update([id = curtain.id()](OVScreenPlatform& platform) {
    platform.privacyCurtainWindowIDs = [id] { return std::vector<uint32_t>{id}; };
  });
  auto list = describe(true);
  OVScreenPlatform::update([](OVScreenPlatform& platform) {
    platform.privacyCurtainWindowIDs = [] { return std::vector<uint32_t>(); };
  });
  ASSERT_EQ(list.size(), 2u);
  auto right = thumbnailOf(list[0]);
  for (int i = 0; i < 4; ++i)
    expectColor(right, 50 + i * 100, 125, kBars[static_cast<size_t>(i)], "bar under the curtain");
}

}  // namespace
}  // namespace orvanta
