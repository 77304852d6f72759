#include "platform/media/qt/static_text_renderer_qt.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>

namespace platform {
namespace {

QGuiApplication& application() {
  static int argc = 1;
  static char name[] = "static_text_renderer_test";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(argc, argv);
  return app;
}

struct Bounds {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// The box around the white (bright) pixels.
Bounds brightBounds(const std::vector<uint8_t>& bgra, int width, int height) {
  Bounds b;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = bgra.data() + (static_cast<size_t>(y) * width + x) * 4;
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
    }
  }
  return b;
}

TEST(StaticTextRendererQtTest, BlackPictureWithWhiteTextCentred) {
  application();
  auto renderer = makeQtStaticTextRenderer();
  const std::vector<std::string> texts = {
      "Waiting for user to grant screen recording permission on their Mac",
      "Capturing issue detected\nPlease reload the web page or ask the user to pause and resume the stream"};
  for (const auto& text : texts) {
    auto pixels = renderer->render(text, 1024, 768);
    ASSERT_NE(pixels, nullptr);
    // Rows of exactly 4 x 1024 bytes, nothing more.
    ASSERT_EQ(pixels->size(), 4096u * 768u);
    // Bytes blue, green, red, alpha: an opaque black corner is 00 00 00 FF.
    EXPECT_EQ((std::vector<uint8_t>(pixels->begin(), pixels->begin() + 4)),
              (std::vector<uint8_t>{0, 0, 0, 0xff}));
    Bounds b = brightBounds(*pixels, 1024, 768);
    ASSERT_GE(b.right, 0) << "no white text drawn";
    // Centred: equal margins within a few pixels, and the text is around the middle row.
    EXPECT_NEAR(b.left, 1023 - b.right, 12) << text;
    EXPECT_NEAR(b.top, 767 - b.bottom, 16) << text;
    EXPECT_LT(b.top, 384);
    EXPECT_GT(b.bottom, 384);
    // Size 24: one line is roughly 24 pixels high, two lines about twice that.
    const int lines = text.find('\n') == std::string::npos ? 1 : 2;
    EXPECT_GT(b.bottom - b.top, 12 * lines);
    EXPECT_LT(b.bottom - b.top, 40 * lines);
  }
}

TEST(StaticTextRendererQtTest, LongTextWrapsInsideThePicture) {
  application();
  auto renderer = makeQtStaticTextRenderer();
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "wrapping words ";
  auto pixels = renderer->render(text, 1024, 768);
  ASSERT_NE(pixels, nullptr);
  Bounds b = brightBounds(*pixels, 1024, 768);
  EXPECT_GT(b.bottom - b.top, 60);  // several lines
  EXPECT_EQ(renderer->render("x", 0, 768), nullptr);
}

}  // namespace
}  // namespace platform
