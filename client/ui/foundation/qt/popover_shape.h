#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>

namespace orvanta {

// The body of a popover: a rounded rectangle with a small arrow on its top or bottom edge that points at what
// the popover explains, filled and outlined as one shape. The arrow stands outside the body: the item's
// height includes it, and the content goes `arrowSize` below (top arrow) or above (bottom arrow) the item's
// edge. `arrowX` is where along the edge the arrow's tip is (item coordinates); it is kept clear of the
// corners.
class PopoverShape : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
  Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY shapeChanged)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY shapeChanged)
  Q_PROPERTY(double arrowSize READ arrowSize WRITE setArrowSize NOTIFY shapeChanged)
  Q_PROPERTY(double arrowX READ arrowX WRITE setArrowX NOTIFY shapeChanged)
  Q_PROPERTY(bool arrowOnTop READ arrowOnTop WRITE setArrowOnTop NOTIFY shapeChanged)

 public:
  explicit PopoverShape(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  QColor borderColor() const { return borderColor_; }
  void setBorderColor(const QColor& color);
  double radius() const { return radius_; }
  void setRadius(double radius);
  double arrowSize() const { return arrowSize_; }
  void setArrowSize(double size);
  double arrowX() const { return arrowX_; }
  void setArrowX(double x);
  bool arrowOnTop() const { return arrowOnTop_; }
  void setArrowOnTop(bool onTop);

  void paint(QPainter* painter) override;

  // The outline in a rectangle of `size`: the body (the size less the arrow's height) and the arrow, its tip
  // at `arrowX` on the outer edge, moved inwards as far as needed to clear the corners.
  static QPainterPath outline(QSizeF size, double radius, double arrowSize, double arrowX, bool arrowOnTop);

 Q_SIGNALS:
  void shapeChanged();

 private:
  QColor color_ = Qt::white;
  QColor borderColor_ = Qt::transparent;
  double radius_ = 6;
  double arrowSize_ = 8;
  double arrowX_ = 20;
  bool arrowOnTop_ = true;
};

}  // namespace orvanta
