#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/geometry.h"

// The outline of a whiteboard shape, read from text in the command language of path data (M L H V C S Q T Z,
// absolute in upper case, relative in lower case; no arcs), and placed on the shared display.
namespace orvanta {

using PathPoint = PointF;
using PathRect = RectF;

struct PathElement {
  enum class Kind { moveTo, lineTo, quadTo, cubicTo, close };
  Kind kind = Kind::moveTo;
  // moveTo/lineTo: [0] the point; quadTo: [0] control, [1] end; cubicTo: [0], [1] controls, [2] end.
  PathPoint points[3]{};
  bool operator==(const PathElement& other) const;
};

struct Path {
  std::vector<PathElement> elements;

  bool operator==(const Path&) const = default;
  // The box of every point the elements name, control points included; none for a path without points.
  std::optional<PathRect> boundingBox() const;
  Path translated(double dx, double dy) const;
};

// The tokens of the text: single ASCII letters and numbers ([-+]?(digits.digits|.digits|digits) with an
// optional exponent); everything else separates them and is skipped.
std::vector<std::string_view> tokenizePathData(std::string_view text);

// None when the text holds no token; otherwise the path, possibly empty. Incomplete groups are dropped; a
// token no command can use is skipped, so every text is read to its end.
std::optional<Path> parsePathData(std::string_view text);

// Shapes may be given relative to the shared display or in whole-desktop coordinates: a path that does not
// lie inside the display's own size is moved by the display's origin. An absent frame or one at the origin
// never moves a path.
Path translatedIntoDisplay(const Path& path, const std::optional<PathRect>& displayFrame);

}  // namespace orvanta
