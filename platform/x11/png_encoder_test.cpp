#include "platform/x11/png_encoder.h"

#include <zlib.h>

#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

void appendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift : {24, 16, 8, 0})
    out.push_back(static_cast<uint8_t>(value >> shift));
}

void appendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  appendBigEndian(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  appendBigEndian(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A well-formed PNG header for an 8-bit RGBA picture of the given size, then an empty pixel data chunk.
std::vector<uint8_t> headerOnlyPng(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  appendBigEndian(header, width);
  appendBigEndian(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  appendChunk(out, "IHDR", header);
  appendChunk(out, "IDAT", {});
  appendChunk(out, "IEND", {});
  return out;
}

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
  auto png = encodePng(image);
  ASSERT_TRUE(png.has_value()) << png.error().message;
  const uint8_t signature[] = {0x89, 'P', 'N', 'G'};
  ASSERT_GE(png->size(), 4u);
  EXPECT_TRUE(std::equal(signature, signature + 4, png->begin()));
  auto decoded = decodePng(*png);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, image);
}

TEST(PngEncoderTest, RefusesInvalidPictures) {
  Image mismatched(4, 4);
  mismatched.rgba.pop_back();
  for (const Image& image : {Image(), Image(0, 5), mismatched}) {
    auto png = encodePng(image);
    ASSERT_FALSE(png.has_value());
    EXPECT_FALSE(png.error().message.empty());
  }
}

TEST(PngEncoderTest, DecodeRejectsGarbageAndTruncation) {
  auto png = encodePng(Image(10, 10));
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
  auto png = encodePng(noisy);
  ASSERT_TRUE(png.has_value()) << png.error().message;
  std::vector<uint8_t> truncated(png->begin(), png->begin() + static_cast<long>(png->size() * 3 / 4));
  EXPECT_FALSE(decodePng(truncated).has_value());
}

// Each side within its bound, the product not: refused from the header, before anything is allocated for it.
TEST(PngEncoderTest, DecodeRefusesMorePixelsThanTheBound) {
  for (auto [width, height] : {std::pair<uint32_t, uint32_t>{32768, 32768}, {9000, 9000}, {32768, 2049}}) {
    auto decoded = decodePng(headerOnlyPng(width, height));
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().message, "picture too large") << width << " x " << height;
  }
  auto decoded = decodePng(headerOnlyPng(4, 4));
  ASSERT_FALSE(decoded.has_value());
  EXPECT_NE(decoded.error().message, "picture too large");
  EXPECT_FALSE(decoded.error().message.empty());
}

}  // namespace
}  // namespace platform
