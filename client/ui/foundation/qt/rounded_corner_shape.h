#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>

#include "client/ui/foundation/rounded_corner.h"

namespace orvanta {

// A filled `RoundedCorner` outline the size of the item: the background of buttons, bars and inputs.
// `corners` is the corner bit set (15 = all four). Inverted, it fills what lies outside the outline instead:
// laid over a view in the colour of what is behind it, it clips the view to the rounded outline (the software
// renderer has no other way to clip to a curve).
class RoundedCornerShape : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY shapeChanged)
  Q_PROPERTY(int corners READ corners WRITE setCorners NOTIFY shapeChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
  Q_PROPERTY(bool inverted READ inverted WRITE setInverted NOTIFY shapeChanged)

 public:
  explicit RoundedCornerShape(QQuickItem* parent = nullptr);

  double radius() const { return radius_; }
  void setRadius(double radius);
  int corners() const { return corners_; }
  void setCorners(int corners);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  bool inverted() const { return inverted_; }
  void setInverted(bool inverted);

  void paint(QPainter* painter) override;

  // The outline as a painter path (move, line, cubic and close elements, as the shape gives them).
  static QPainterPath painterPath(const RoundedCorner& shape, const QRectF& rect);

 Q_SIGNALS:
  void shapeChanged();

 private:
  double radius_ = 0;
  int corners_ = RoundedCorner::kAllCorners;
  QColor color_ = Qt::transparent;
  bool inverted_ = false;
};

}  // namespace orvanta
