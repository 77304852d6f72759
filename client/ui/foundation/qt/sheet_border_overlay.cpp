#include "client/ui/foundation/qt/sheet_border_overlay.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <optional>

#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/foundation/sheet_border_ring.h"

namespace orvanta {
namespace {

double backingScaleOf(const QQuickItem& item) {
  std::optional<double> windowScale;
  std::optional<double> screenScale;
  if (item.window())
    windowScale = item.window()->devicePixelRatio();
  if (auto* screen = QGuiApplication::primaryScreen())
    screenScale = screen->devicePixelRatio();
  return SheetBorderRing::backingScale(windowScale, screenScale);
}

}  // namespace

SheetBorderOverlay::SheetBorderOverlay(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setObjectName(QString::fromLatin1(kObjectName));
  // Clicks go through to the sheet's views below.
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
  setAcceptTouchEvents(false);
  setClip(false);
  setZ(1e6);
}

QImage SheetBorderOverlay::renderRing(double width, double height, double scale, const QColor& color) {
  const auto pixels = SheetBorderRing::bitmapSize(width, height, scale);
  if (!pixels)
    return {};
  QImage image(pixels->width, pixels->height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull())
    return {};
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.scale(2 * scale, 2 * scale);
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  const double radius = SheetBorderRing::cornerRadius(width, height);
  for (const auto& part :
       SheetBorderRing::ringPath({0, 0, width, height}, radius, SheetBorderRing::kLineWidth))
    path.addRoundedRect(QRectF(part.rect.x, part.rect.y, part.rect.width, part.rect.height), part.radius,
                        part.radius);
  painter.fillPath(path, color);
  return image;
}

void SheetBorderOverlay::paint(QPainter* painter) {
  const double scale = backingScaleOf(*this);
  const RectF frame = SheetBorderRing::snapToPixels({0, 0, width(), height()}, scale);
  const QColor color = OVTheme::shared().colors()->windowBorder();
  const QImage ring = renderRing(frame.width, frame.height, scale, color);
  if (ring.isNull())
    return;
  painter->drawImage(QRectF(frame.x, frame.y, frame.width, frame.height), ring);
}

void SheetBorderOverlay::install(QQuickWindow* window) {
  if (!OVTheme::shared().isHighContrast() || !window)
    return;
  QQuickItem* content = window->contentItem();
  if (!content)
    return;
  const auto children = content->childItems();
  for (QQuickItem* child : children) {
    if (child->objectName() == QLatin1String(kObjectName)) {
      child->setParentItem(nullptr);
      child->deleteLater();
    }
  }
  auto* overlay = new SheetBorderOverlay(content);
  overlay->setPosition({0, 0});
  overlay->setSize(content->size());
  // Follows the content's size, like the sheet window's own views.
  connect(content, &QQuickItem::widthChanged, overlay,
          [overlay, content] { overlay->setWidth(content->width()); });
  connect(content, &QQuickItem::heightChanged, overlay,
          [overlay, content] { overlay->setHeight(content->height()); });
  overlay->update();
}

void SheetBorderOverlay::scheduleInstall(QQuickWindow* window) {
  QPointer<QQuickWindow> target(window);
  for (int delayMs : {50, 150, 300}) {
    QTimer::singleShot(delayMs, qApp, [target] {
      if (target)
        install(target);
    });
  }
}

}  // namespace orvanta
