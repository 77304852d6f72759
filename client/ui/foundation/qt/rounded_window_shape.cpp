#include "client/ui/foundation/qt/rounded_window_shape.h"

#include <QPainterPath>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegion>
#include <QTimer>

namespace orvanta {

namespace {

// How deep below the window's content item a dialog may be made (a view, a Loader, the dialog).
constexpr int kSearchDepth = 6;

// The corner radius of a visible item that fills the window, from `item` down; 0 when none is rounded.
double cornerRadiusOf(const QQuickItem& item, const QSize& window, int depth) {
  const double radius = item.property("radius").toDouble();
  if (radius > 0 && item.width() >= window.width() - 1 && item.height() >= window.height() - 1)
    return radius;
  if (depth >= kSearchDepth)
    return 0;
  const auto children = item.childItems();
  for (const QQuickItem* child : children) {
    if (!child->isVisible())
      continue;
    if (const double found = cornerRadiusOf(*child, window, depth + 1); found > 0)
      return found;
  }
  return 0;
}

}  // namespace

void applyRoundedContentShape(QQuickWindow& window) {
  const QSize size = window.size();
  const QQuickItem* content = window.contentItem();
  const double radius = content && !size.isEmpty() ? cornerRadiusOf(*content, size, 0) : 0;
  QRegion shape;
  if (radius > 0) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), radius, radius);
    shape = QRegion(path.toFillPolygon().toPolygon());
  }
  if (window.mask() != shape)
    window.setMask(shape);
}

void followRoundedContentShape(QQuickWindow& window) {
  // Held as a plain window: the window's end hides it after its Qt Quick part is gone, and the signal of that
  // still comes here.
  QPointer<QWindow> target(&window);
  const auto applyToTarget = [target] {
    if (auto* quick = qobject_cast<QQuickWindow*>(target.data()))
      applyRoundedContentShape(*quick);
  };
  // The content is laid out for a new size a turn of the event loop later.
  const auto reshape = [target, applyToTarget] {
    if (!target)
      return;
    applyToTarget();
    QTimer::singleShot(0, target, applyToTarget);
  };
  QObject::connect(&window, &QWindow::widthChanged, &window, reshape);
  QObject::connect(&window, &QWindow::heightChanged, &window, reshape);
  // Only a window being shown: its end hides it after its Qt Quick part is gone, when even asking what it is
  // reads a destroyed object.
  QObject::connect(&window, &QWindow::visibleChanged, &window, [reshape](bool visible) {
    if (visible)
      reshape();
  });
  reshape();
}

}  // namespace orvanta
