#include "client/ui/foundation/sheet_border_ring.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

double SheetBorderRing::backingScale(std::optional<double> windowScale, std::optional<double> screenScale) {
  if (windowScale)
    return *windowScale;
  if (screenScale)
    return *screenScale;
  return kDefaultBackingScale;
}

RectF SheetBorderRing::snapToPixels(const RectF& bounds, double scale) {
  if (!(scale > 0))
    return bounds;
  const double minX = std::round(bounds.minX() * scale) / scale;
  const double minY = std::round(bounds.minY() * scale) / scale;
  const double maxX = std::round(bounds.maxX() * scale) / scale;
  const double maxY = std::round(bounds.maxY() * scale) / scale;
  return {minX, minY, maxX - minX, maxY - minY};
}

double SheetBorderRing::cornerRadius(double width, double height) {
  return std::min(height * 0.5, std::min(width * 0.5, kMaxCornerRadius));
}

std::optional<SheetBorderRing::PixelSize> SheetBorderRing::bitmapSize(double width,
                                                                      double height,
                                                                      double scale) {
  if (!(width > 0) || !(height > 0) || !(scale > 0))
    return std::nullopt;
  const auto pixels = [scale](double points) {
    return std::max(1, static_cast<int>(std::round(2 * scale * points)));
  };
  return PixelSize{pixels(width), pixels(height)};
}

std::vector<SheetBorderRing::RoundedRect> SheetBorderRing::ringPath(const RectF& rect,
                                                                    double cornerRadius,
                                                                    double lineWidth) {
  const double r = std::min({cornerRadius, rect.width / 2, rect.height / 2});
  std::vector<RoundedRect> ring{{rect, r}};
  const RectF inner = rect.insetBy(lineWidth);
  if (inner.width > 0 && inner.height > 0)
    ring.push_back({inner, std::max(0.0, r - lineWidth)});
  return ring;
}

}  // namespace orvanta
