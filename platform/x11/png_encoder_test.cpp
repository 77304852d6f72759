#include "platform/x11/png_encoder.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PngEncoderTest, RoundTripKeepsSizeAndPixels) {
  Image image(7, 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint8_t* p = image.pixel(x, y);
      p[0] = static_cast<uint8_t>(x * 30);
      p[1] = static_cast<uint8_t>(y * 80);
      p[2] = 200;
      p[3] = 255;
    }
  }
  std::string error;
  auto png = encodePng(image, error);
  ASSERT_TRUE(png.has_value()) << error;
  const uint8_t signature[] = {0x89, 'P', 'N', 'G'};
  ASSERT_GE(png->size(), 4u);
  EXPECT_TRUE(std::equal(signature, signature + 4, png->begin()));
  auto decoded = decodePng(*png);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, image);
}

TEST(PngEncoderTest, RefusesInvalidPictures) {
  std::string error;
  Image mismatched(4, 4);
  mismatched.rgba.pop_back();
  for (const Image& image : {Image(), Image(0, 5), mismatched}) {
    error.clear();
    EXPECT_FALSE(encodePng(image, error).has_value());
    EXPECT_FALSE(error.empty());
  }
}

TEST(PngEncoderTest, DecodeRejectsGarbageAndTruncation) {
  std::string error;
  auto png = encodePng(Image(10, 10), error);
  ASSERT_TRUE(png.has_value());
  std::vector<uint8_t> truncated(png->begin(), png->begin() + static_cast<long>(png->size() / 2));
  EXPECT_FALSE(decodePng(truncated).has_value());
  EXPECT_FALSE(decodePng({1, 2, 3}).has_value());
}

// Cut inside the pixel data, so the failure comes while the rows are being read (leak checkers watch this).
TEST(PngEncoderTest, DecodeRejectsTruncatedPixelData) {
  Image noisy(64, 64);
  uint32_t seed = 12345;
  for (auto& byte : noisy.rgba) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  std::string error;
  auto png = encodePng(noisy, error);
  ASSERT_TRUE(png.has_value()) << error;
  std::vector<uint8_t> truncated(png->begin(), png->begin() + static_cast<long>(png->size() * 3 / 4));
  EXPECT_FALSE(decodePng(truncated).has_value());
}

}  // namespace
}  // namespace platform
