#include "client/ui/foundation/sheet_border_ring.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using RoundedRect = SheetBorderRing::RoundedRect;

TEST(SheetBorderRingTest, CornerRadiusAndRingPath) {
  const struct {
    const char* name;
    double width;
    double height;
    double radius;
    std::vector<RoundedRect> ring;
  } cases[] = {
      {"large sheet", 300, 200, 28, {{{0, 0, 300, 200}, 28}, {{2, 2, 296, 196}, 26}}},
      {"half the height", 100, 40, 20, {{{0, 0, 100, 40}, 20}, {{2, 2, 96, 36}, 18}}},
      // Too narrow for an inner rectangle: a filled rounded rectangle.
      {"no inner rectangle", 2, 40, 1, {{{0, 0, 2, 40}, 1}}},
      // The inner radius never goes below zero.
      {"tiny", 5, 5, 2.5, {{{0, 0, 5, 5}, 2.5}, {{2, 2, 1, 1}, 0.5}}},
      {"narrower than two line widths", 3, 40, 1.5, {{{0, 0, 3, 40}, 1.5}}},
  };
  for (const auto& c : cases) {
    const double r = SheetBorderRing::cornerRadius(c.width, c.height);
    EXPECT_DOUBLE_EQ(r, c.radius) << c.name;
    EXPECT_EQ(SheetBorderRing::ringPath({0, 0, c.width, c.height}, r, SheetBorderRing::kLineWidth), c.ring)
        << c.name;
  }
  // The radius passed is limited by the rectangle as well.
  EXPECT_EQ(SheetBorderRing::ringPath({0, 0, 10, 100}, 28, 2),
            (std::vector<RoundedRect>{{{0, 0, 10, 100}, 5}, {{2, 2, 6, 96}, 3}}));
  EXPECT_EQ(SheetBorderRing::ringPath({0, 0, 10, 100}, 1, 2),
            (std::vector<RoundedRect>{{{0, 0, 10, 100}, 1}, {{2, 2, 6, 96}, 0}}));
}

TEST(SheetBorderRingTest, SnapsToDevicePixels) {
  const struct {
    RectF bounds;
    double scale;
    RectF snapped;
  } cases[] = {
      {{0.2, 0.7, 100.4, 50.2}, 1, {0, 1, 101, 50}},
      // Halves go away from zero.
      {{0.25, 0.75, 10, 10}, 2, {0.5, 1, 10, 10}},
      {{-0.25, 0, 10, 10}, 2, {-0.5, 0, 10.5, 10}},
      {{0.4, 0.4, 10.3, 10.3}, 1.5, {2.0 / 3, 2.0 / 3, 10, 10}},
      // A scale that is not positive leaves the frame alone.
      {{0.2, 0.7, 100.4, 50.2}, 0, {0.2, 0.7, 100.4, 50.2}},
  };
  for (const auto& c : cases) {
    const RectF snapped = SheetBorderRing::snapToPixels(c.bounds, c.scale);
    EXPECT_NEAR(snapped.x, c.snapped.x, 1e-9);
    EXPECT_NEAR(snapped.y, c.snapped.y, 1e-9);
    EXPECT_NEAR(snapped.width, c.snapped.width, 1e-9);
    EXPECT_NEAR(snapped.height, c.snapped.height, 1e-9);
  }
}

TEST(SheetBorderRingTest, BitmapAndBackingScale) {
  using Size = SheetBorderRing::PixelSize;
  EXPECT_EQ(SheetBorderRing::bitmapSize(300, 200, 2), (Size{1200, 800}));
  EXPECT_EQ(SheetBorderRing::bitmapSize(300, 200, 1), (Size{600, 400}));
  EXPECT_EQ(SheetBorderRing::bitmapSize(0.1, 0.2, 1), (Size{1, 1}));
  EXPECT_EQ(SheetBorderRing::bitmapSize(0.375, 10, 1), (Size{1, 20}));
  EXPECT_EQ(SheetBorderRing::bitmapSize(0, 200, 2), std::nullopt);
  EXPECT_EQ(SheetBorderRing::bitmapSize(300, -1, 2), std::nullopt);
  EXPECT_EQ(SheetBorderRing::bitmapSize(300, 200, 0), std::nullopt);

  EXPECT_EQ(SheetBorderRing::backingScale(1.0, 2.0), 1.0);
  EXPECT_EQ(SheetBorderRing::backingScale(std::nullopt, 1.5), 1.5);
  EXPECT_EQ(SheetBorderRing::backingScale(std::nullopt, std::nullopt), 2.0);
}

}  // namespace
}  // namespace orvanta
