#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickPaintedItem>

class QQuickWindow;

namespace orvanta {

// The ring that marks a sheet window's edge under the high-contrast palette: a 2-point band in the palette's
// `windowBorder` colour along the edge of the window's content, laid over everything and letting every
// click through. It reads the colour when it draws; it does not follow the theme by itself.
class SheetBorderOverlay : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  // Every overlay carries this object name; `install` finds and removes earlier ones by it.
  static constexpr const char* kObjectName = "highContrastModalSheetBorderOverlay";

  explicit SheetBorderOverlay(QQuickItem* parent = nullptr);

  // The ring of a w x h frame at device scale `scale`, drawn at twice that scale; null when there is nothing
  // to draw.
  static QImage renderRing(double width, double height, double scale, const QColor& color);

  // In high contrast, puts one fresh overlay over the window's content (removing earlier ones); outside it,
  // or without a window, nothing. Main thread.
  static void install(QQuickWindow* window);
  // Installs again after 0.05, 0.15 and 0.3 s (counted from the call), while the sheet settles its size.
  static void scheduleInstall(QQuickWindow* window);

  void paint(QPainter* painter) override;
};

}  // namespace orvanta
