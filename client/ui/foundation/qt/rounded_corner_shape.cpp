#include "client/ui/foundation/qt/rounded_corner_shape.h"

#include <QPainter>

namespace orvanta {

RoundedCornerShape::RoundedCornerShape(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &RoundedCornerShape::shapeChanged, this, [this] { update(); });
}

void RoundedCornerShape::setRadius(double radius) {
  if (radius_ == radius)
    return;
  radius_ = radius;
  Q_EMIT shapeChanged();
}

void RoundedCornerShape::setCorners(int corners) {
  if (corners_ == corners)
    return;
  corners_ = corners;
  Q_EMIT shapeChanged();
}

void RoundedCornerShape::setColor(const QColor& color) {
  if (color_ == color)
    return;
  color_ = color;
  Q_EMIT shapeChanged();
}

void RoundedCornerShape::setInverted(bool inverted) {
  if (inverted_ == inverted)
    return;
  inverted_ = inverted;
  Q_EMIT shapeChanged();
}

QPainterPath RoundedCornerShape::painterPath(const RoundedCorner& shape, const QRectF& rect) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  using Kind = RoundedCorner::Element::Kind;
  for (const auto& element : shape.path({rect.x(), rect.y(), rect.width(), rect.height()})) {
    switch (element.kind) {
      case Kind::kMove:
        path.moveTo(element.to.x, element.to.y);
        break;
      case Kind::kLine:
        path.lineTo(element.to.x, element.to.y);
        break;
      case Kind::kCurve:
        path.cubicTo(element.control1.x, element.control1.y, element.control2.x, element.control2.y,
                     element.to.x, element.to.y);
        break;
      case Kind::kClose:
        path.closeSubpath();
        break;
    }
  }
  return path;
}

void RoundedCornerShape::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing, true);
  QPainterPath outline = painterPath(RoundedCorner(radius_, corners_), boundingRect());
  if (inverted_) {
    QPainterPath whole;
    whole.addRect(boundingRect());
    outline = whole.subtracted(outline);
  }
  painter->fillPath(outline, color_);
}

}  // namespace orvanta
