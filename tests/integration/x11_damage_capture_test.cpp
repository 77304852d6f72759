#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/tile_encoder.h"
#include "platform/x11/screen_capturer.h"
#include "tests/integration/x11_test_support.h"

// Xlib last: its macros (Bool, None, Status) clash with names in the headers above.
#include <X11/Xlib.h>

namespace orvanta {
namespace {

// A capture's outcome as an assertion that shows the capturer's reason when it failed.
testing::AssertionResult captured(const Expected<void>& taken) {
  if (taken)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << taken.error().message;
}

// Draws on the root window of the private server, each fill its own request.
class Painter final {
 public:
  Painter() : display_(XOpenDisplay(nullptr)) {
    if (display_ != nullptr)
      gc_ = XCreateGC(display_, DefaultRootWindow(display_), 0, nullptr);
  }
  ~Painter() {
    if (display_ != nullptr) {
      XFreeGC(display_, gc_);
      XCloseDisplay(display_);
    }
  }
  bool ok() const { return display_ != nullptr; }
  void fill(const platform::Rect& rect, unsigned long pixel) {
    XSetForeground(display_, gc_, pixel);
    XFillRectangle(display_, DefaultRootWindow(display_), gc_, rect.x, rect.y,
                   static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height));
    // Processed by the server once this returns, which has also sent its notices of the drawing.
    XSync(display_, False);
  }

 private:
  Display* display_;
  GC gc_ = nullptr;
};

class X11DamageCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.start(error)) << error;
  }
  void TearDown() override { server_.stop(); }
  void checkChangesAgainstWholeReads(platform::ChangeTracking tracking);

  test::XvfbServer server_;
};

// A frame brought up to date from the server's change notices, or read whole and compared on the way in, is
// the frame a plain read gives, and the changes reported cover what was drawn.
TEST_F(X11DamageCaptureTest, FramesReadByChangesMatchWholeReadsAndNameWhatWasDrawn) {
  for (auto tracking : {platform::ChangeTracking::serverNotices, platform::ChangeTracking::comparison})
    checkChangesAgainstWholeReads(tracking);
}

void X11DamageCaptureTest::checkChangesAgainstWholeReads(platform::ChangeTracking tracking) {
  SCOPED_TRACE(tracking == platform::ChangeTracking::comparison ? "comparison" : "server notices");
  Painter painter;
  ASSERT_TRUE(painter.ok());
  auto capturer = platform::makeX11ScreenCapturer(tracking);
  auto reference = platform::makeX11ScreenCapturer();
  const platform::Rect region{100, 50, 1200, 700};
  platform::Image frame;
  platform::Image whole;
  std::optional<std::vector<platform::Rect>> changed;

  ASSERT_TRUE(captured(capturer->captureChanges(region, {}, frame, changed)));
  EXPECT_FALSE(changed.has_value()) << "the first frame is read whole";

  struct Step {
    const char* what;
    std::vector<platform::Rect> fills;  // screen coordinates
  };
  const std::vector<Step> steps = {
      {"nothing drawn", {}},
      {"one square", {{300, 200, 20, 20}}},
      {"squares in far apart tiles", {{110, 60, 5, 5}, {1250, 700, 40, 40}, {700, 400, 1, 1}}},
      {"a fill reaching past the region", {{50, 20, 100, 100}}},
      // A whole frame is read in bands of rows; this one crosses from the first band into the second.
      {"a fill across two bands of rows", {{400, 240, 30, 40}}},
  };
  // Colours of their own per pass, so the second pass draws pixels that really change.
  unsigned long pixel = tracking == platform::ChangeTracking::comparison ? 0x254585 : 0x204080;
  for (const Step& step : steps) {
    std::vector<unsigned long> colours;
    for (const auto& fill : step.fills) {
      colours.push_back(pixel += 0x101010);
      painter.fill(fill, colours.back());
    }
    ASSERT_TRUE(captured(capturer->captureChanges(region, {}, frame, changed)));
    ASSERT_TRUE(changed.has_value()) << step.what;
    ASSERT_TRUE(captured(reference->capture(region, {}, whole)));
    EXPECT_TRUE(frame == whole) << step.what;
    // Every drawn pixel inside the region lies in some reported rectangle, and has the colour drawn.
    for (size_t i = 0; i < step.fills.size(); ++i) {
      const platform::Rect inRegion = step.fills[i].intersected(region);
      const uint8_t drawn[4] = {static_cast<uint8_t>(colours[i] >> 16), static_cast<uint8_t>(colours[i] >> 8),
                                static_cast<uint8_t>(colours[i]), 255};
      for (const auto& [x, y] :
           {std::pair{inRegion.x, inRegion.y},
            std::pair{inRegion.x + inRegion.width - 1, inRegion.y + inRegion.height - 1}})
        EXPECT_TRUE(std::equal(drawn, drawn + 4, frame.pixel(x - region.x, y - region.y)))
            << step.what << " at " << x << "," << y;
      int uncovered = 0;
      for (int y = inRegion.y; y < inRegion.y + inRegion.height; ++y) {
        for (int x = inRegion.x; x < inRegion.x + inRegion.width; ++x) {
          bool inside = false;
          for (const auto& rect : *changed) {
            inside = inside || (x >= rect.x + region.x && x < rect.x + region.x + rect.width &&
                                y >= rect.y + region.y && y < rect.y + region.y + rect.height);
          }
          uncovered += inside ? 0 : 1;
        }
      }
      EXPECT_EQ(uncovered, 0) << step.what;
    }
    if (step.fills.empty())
      EXPECT_TRUE(changed->empty()) << step.what;
  }

  // Excluded windows, a new region or (for notices) a stop mean a whole read without a list of changes.
  ASSERT_TRUE(captured(capturer->captureChanges(region, {12345}, frame, changed)));
  EXPECT_FALSE(changed.has_value());
  ASSERT_TRUE(captured(capturer->captureChanges(platform::Rect{0, 0, 640, 480}, {}, frame, changed)));
  EXPECT_FALSE(changed.has_value());
  capturer->stopChangeTracking();
  painter.fill({10, 10, 10, 10}, 0xff0000);
  ASSERT_TRUE(captured(capturer->captureChanges(platform::Rect{0, 0, 640, 480}, {}, frame, changed)));
  EXPECT_EQ(changed.has_value(), tracking == platform::ChangeTracking::comparison);
  ASSERT_TRUE(captured(reference->capture(platform::Rect{0, 0, 640, 480}, {}, whole)));
  EXPECT_TRUE(frame == whole);
}

// Through the tile encoder: with the reported changes only the drawn tiles are sent, and their pixels are the
// screen's.
TEST_F(X11DamageCaptureTest, OnlyTheDrawnTilesAreEncoded) {
  Painter painter;
  ASSERT_TRUE(painter.ok());
  auto capturer = platform::makeX11ScreenCapturer();
  platform::TileEncoder encoder;
  const platform::Rect region{0, 0, 1920, 1080};
  platform::Image frame;
  std::optional<std::vector<platform::Rect>> changed;
  ASSERT_TRUE(captured(capturer->captureChanges(region, {}, frame, changed)));
  EXPECT_EQ(encoder.encode(frame).size(), 8u * 5u);

  painter.fill({260, 10, 4, 4}, 0x00ff00);
  painter.fill({1800, 1000, 4, 4}, 0x0000ff);
  ASSERT_TRUE(captured(capturer->captureChanges(region, {}, frame, changed)));
  ASSERT_TRUE(changed.has_value());
  auto tiles = encoder.encode(frame, *changed);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(std::make_pair(tiles[0].gridX, tiles[0].gridY), std::make_pair(1, 0));
  EXPECT_EQ(std::make_pair(tiles[1].gridX, tiles[1].gridY), std::make_pair(7, 3));
  const uint8_t* green = frame.pixel(261, 11);
  EXPECT_EQ((std::vector<int>{green[0], green[1], green[2]}), (std::vector<int>{0, 255, 0}));
}

}  // namespace
}  // namespace orvanta
