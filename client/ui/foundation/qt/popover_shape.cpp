#include "client/ui/foundation/qt/popover_shape.h"

#include <QPainter>

#include <algorithm>

namespace orvanta {

PopoverShape::PopoverShape(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &PopoverShape::shapeChanged, this, [this] { update(); });
}

void PopoverShape::setColor(const QColor& color) {
  if (color_ == color)
    return;
  color_ = color;
  Q_EMIT shapeChanged();
}

void PopoverShape::setBorderColor(const QColor& color) {
  if (borderColor_ == color)
    return;
  borderColor_ = color;
  Q_EMIT shapeChanged();
}

void PopoverShape::setRadius(double radius) {
  if (radius_ == radius)
    return;
  radius_ = radius;
  Q_EMIT shapeChanged();
}

void PopoverShape::setArrowSize(double size) {
  if (arrowSize_ == size)
    return;
  arrowSize_ = size;
  Q_EMIT shapeChanged();
}

void PopoverShape::setArrowX(double x) {
  if (arrowX_ == x)
    return;
  arrowX_ = x;
  Q_EMIT shapeChanged();
}

void PopoverShape::setArrowOnTop(bool onTop) {
  if (arrowOnTop_ == onTop)
    return;
  arrowOnTop_ = onTop;
  Q_EMIT shapeChanged();
}

QPainterPath PopoverShape::outline(QSizeF size,
                                   double radius,
                                   double arrowSize,
                                   double arrowX,
                                   bool arrowOnTop) {
  const double arrow = std::clamp(arrowSize, 0.0, size.height() / 2);
  const QRectF body(0, arrowOnTop ? arrow : 0, size.width(), size.height() - arrow);
  const double corner = std::clamp(radius, 0.0, std::min(body.width(), body.height()) / 2);
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.addRoundedRect(body, corner, corner);
  // The arrow's base is twice its height wide and stays on the straight part of the edge.
  const double half = arrow;
  const double low = corner + half;
  const double high = body.width() - corner - half;
  if (arrow > 0 && low <= high) {
    const double tip = std::clamp(arrowX, low, high);
    const double edge = arrowOnTop ? body.top() : body.bottom();
    const double point = arrowOnTop ? 0 : size.height();
    QPainterPath triangle;
    // A little into the body, so the two parts join without a seam.
    const double overlap = arrowOnTop ? 1 : -1;
    triangle.moveTo(tip - half, edge + overlap);
    triangle.lineTo(tip, point);
    triangle.lineTo(tip + half, edge + overlap);
    triangle.closeSubpath();
    path = path.united(triangle);
  }
  return path.simplified();
}

void PopoverShape::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing, true);
  // The stroke is drawn inside the item: the path is inset by half the line.
  const double line = borderColor_.alpha() > 0 ? 1.0 : 0.0;
  QPainterPath path =
      outline(QSizeF(width() - line, height() - line), radius_, arrowSize_, arrowX_ - line / 2, arrowOnTop_)
          .translated(line / 2, line / 2);
  painter->fillPath(path, color_);
  if (line > 0) {
    painter->setPen(QPen(borderColor_, line));
    painter->drawPath(path);
  }
}

}  // namespace orvanta
