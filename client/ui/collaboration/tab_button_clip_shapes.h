#pragma once

#include <map>

// The clip shapes of the split view's tab button: an outer and an inner outline for each direction the tab
// points to, rounded on that side and square where the tab meets the divider.
namespace orvanta {

enum class TabButtonClipOrientation { up, down };

struct TabButtonClipShape {
  double topLeft = 0;
  double topRight = 0;
  double bottomRight = 0;
  double bottomLeft = 0;
  // Smooth (continuous-curvature) corners rather than circular arcs.
  bool continuous = true;
  bool operator==(const TabButtonClipShape&) const = default;
};

// Both top corners `top`, both bottom corners `bottom`, continuous corners.
TabButtonClipShape makeClipShape(double top, double bottom);

// Built once per process on first read (thread-safe), never changed; each read returns the same object.
const TabButtonClipShape& clipShapeUp();         // top 4, bottom 0
const TabButtonClipShape& clipShapeDown();       // top 0, bottom 4
const TabButtonClipShape& clipShapeInnerUp();    // top 3, bottom 0
const TabButtonClipShape& clipShapeInnerDown();  // top 0, bottom 3

// The two maps every tab button is built with: copies of the constants, both directions present.
struct TabButtonClipShapes {
  std::map<TabButtonClipOrientation, TabButtonClipShape> clipShape;
  std::map<TabButtonClipOrientation, TabButtonClipShape> clipShapeInner;
};
TabButtonClipShapes tabButtonClipShapes();

// The foundation's corner bits (top-left 1, top-right 2, bottom-left 4, bottom-right 8) of a shape's rounded
// corners, for drawing it with the shared rounded-corner shape.
int roundedCornerBits(const TabButtonClipShape& shape);

}  // namespace orvanta
