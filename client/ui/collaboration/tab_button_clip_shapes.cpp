#include "client/ui/collaboration/tab_button_clip_shapes.h"

namespace orvanta {

TabButtonClipShape makeClipShape(double top, double bottom) {
  return TabButtonClipShape{top, top, bottom, bottom, true};
}

// Function-local statics: created on first read, once, even when several threads read first at once.
const TabButtonClipShape& clipShapeUp() {
  static const TabButtonClipShape shape = makeClipShape(4, 0);
  return shape;
}

const TabButtonClipShape& clipShapeDown() {
  static const TabButtonClipShape shape = makeClipShape(0, 4);
  return shape;
}

const TabButtonClipShape& clipShapeInnerUp() {
  static const TabButtonClipShape shape = makeClipShape(3, 0);
  return shape;
}

const TabButtonClipShape& clipShapeInnerDown() {
  static const TabButtonClipShape shape = makeClipShape(0, 3);
  return shape;
}

TabButtonClipShapes tabButtonClipShapes() {
  return TabButtonClipShapes{
      {{TabButtonClipOrientation::up, clipShapeUp()}, {TabButtonClipOrientation::down, clipShapeDown()}},
      {{TabButtonClipOrientation::up, clipShapeInnerUp()},
       {TabButtonClipOrientation::down, clipShapeInnerDown()}},
  };
}

int roundedCornerBits(const TabButtonClipShape& shape) {
  int bits = 0;
  if (shape.topLeft > 0)
    bits |= 1;
  if (shape.topRight > 0)
    bits |= 2;
  if (shape.bottomLeft > 0)
    bits |= 4;
  if (shape.bottomRight > 0)
    bits |= 8;
  return bits;
}

}  // namespace orvanta
