#include "platform/text/text_picture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

QGuiApplication& application() {
  static int argc = 1;
  static char name[] = "text_picture_test";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(argc, argv);
  return app;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

// The box around the pixels that are near `colour` in every channel.
Box boxOf(const std::vector<uint8_t>& rgba, int width, int height, Rgba colour) {
  Box box;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
      if (std::abs(p[0] - colour.red) < 40 && std::abs(p[1] - colour.green) < 40 &&
          std::abs(p[2] - colour.blue) < 40) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
    }
  }
  return box;
}

constexpr Rgba kRed{0xd9, 0x30, 0x25, 0xff};
constexpr Rgba kWhite{0xff, 0xff, 0xff, 0xff};

TEST(TextPictureTest, TheTextSitsInTheMiddleOnTheFillInTheFillsChannelOrder) {
  application();
  struct Case {
    int width, height, pixelSize;
  };
  // A wide screen's placeholder, and a narrow one whose text has to wrap.
  for (const Case c : {Case{400, 250, 50}, Case{120, 300, 30}}) {
    const auto pixels =
        drawCentredText("Screen capture failed", c.width, c.height, kRed, kWhite, c.pixelSize);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(c.width) * c.height * 4) << c.width;
    // Red in red's place: a picture in another byte order would show blue.
    const uint8_t* corner = pixels.data();
    EXPECT_EQ(corner[0], kRed.red);
    EXPECT_EQ(corner[1], kRed.green);
    EXPECT_EQ(corner[2], kRed.blue);
    EXPECT_EQ(corner[3], 0xff);
    const Box text = boxOf(pixels, c.width, c.height, kWhite);
    ASSERT_FALSE(text.empty()) << c.width << ": no text drawn";
    EXPECT_LE(text.right - text.left, c.width) << "the text stays within the picture";
    // Centred: the margins on either side differ by a few pixels at most.
    EXPECT_NEAR(text.left, c.width - 1 - text.right, 0.1 * c.width) << c.width;
    EXPECT_NEAR(text.top, c.height - 1 - text.bottom, 0.1 * c.height) << c.width;
  }
  // The narrow picture wraps: its text stands higher than one line of the wide one.
  const auto narrow = drawCentredText("Screen capture failed", 120, 300, kRed, kWhite, 30);
  const Box wrapped = boxOf(narrow, 120, 300, kWhite);
  EXPECT_GT(wrapped.bottom - wrapped.top, 45) << "one line only";
}

TEST(TextPictureTest, NoSizeGivesNoPicture) {
  application();
  EXPECT_TRUE(drawCentredText("x", 0, 10, kRed, kWhite, 10).empty());
  EXPECT_TRUE(drawCentredText("x", 10, -1, kRed, kWhite, 10).empty());
}

}  // namespace
}  // namespace platform
