#pragma once

#include <optional>
#include <string_view>

#include "client/ui/foundation/shape_geometry.h"

namespace orvanta {

// The tab on a split view's divider that collapses (chevron up) or expands (chevron down) its pane: where its
// outline, inner fill, bar and chevron lie for an outer size W x H and border width b. The attached edge
// (where the tab meets its pane) is the bottom for `up` and the top for `down`; it has no border.
enum class TabButtonOrientation { kUp, kDown };

class TabButtonGeometry final {
 public:
  static constexpr double kOuterRadius = 4;
  static constexpr double kInnerRadius = 3;

  // A rectangle with the radius of each corner.
  struct Shape {
    RectF rect;
    double topLeft = 0;
    double topRight = 0;
    double bottomLeft = 0;
    double bottomRight = 0;
    friend bool operator==(const Shape&, const Shape&) = default;
  };

  TabButtonGeometry(TabButtonOrientation orientation, SizeF size, double borderWidth);

  // The whole tab, filled with the border colour.
  Shape outline() const;
  // (W − 2b) x (H − b) on the attached edge, filled with the tab's colour.
  Shape innerFill() const;
  // The chevron image, 0.5·W x 0.6·H, centred horizontally.
  RectF chevron() const;
  // The bar above the chevron of a `down` tab (0.9·W x 0.1·H); none for `up`.
  std::optional<RectF> bar() const;

  // The symbol of the chevron and the text keys of the tab's accessible name and value.
  std::string_view imageName() const;
  static constexpr std::string_view accessibleLabelKey() { return "BriefLog"; }
  std::string_view accessibleValueKey() const;

 private:
  Shape cornered(const RectF& rect, double radius) const;
  // Top of the chevron's stack, which is centred in the tab: spacer (up) or bar (down), then the image.
  double stackTop() const;

  TabButtonOrientation orientation_;
  SizeF size_;
  double borderWidth_;
};

}  // namespace orvanta
