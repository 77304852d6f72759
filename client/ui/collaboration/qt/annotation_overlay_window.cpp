#include "client/ui/collaboration/qt/annotation_overlay_window.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QSurfaceFormat>
#include <QTimer>

namespace orvanta {

AnnotationOverlayWindow::AnnotationOverlayWindow(Painter painter) : painter_(std::move(painter)) {
  setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
  QSurfaceFormat format = this->format();
  format.setAlphaBufferSize(8);
  setFormat(format);
  setTitle(QStringLiteral("Annotation Overlay"));
}

void AnnotationOverlayWindow::placeOn(const QRect& frame) {
  if (geometry() != frame)
    setGeometry(frame);
  refresh();
}

void AnnotationOverlayWindow::refresh() {
  const QSize size = geometry().size().isEmpty() ? QSize(1, 1) : geometry().size();
  content_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
  content_.fill(Qt::transparent);
  {
    QPainter painter(&content_);
    painter.setRenderHint(QPainter::Antialiasing);
    if (painter_)
      painter_(painter);
  }
  QRegion shape(QBitmap::fromImage(content_.createAlphaMask()));
  // An empty region would lift the shape altogether; a point outside the window shows nothing instead.
  if (shape.isEmpty())
    shape = QRegion(-2, -2, 1, 1);
  setMask(shape);
  update();
}

void AnnotationOverlayWindow::raiseBelowCurtains() {
  raise();
  raiseCurtains();
}

void AnnotationOverlayWindow::raiseCurtains() {
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (window->isVisible() && window->property(kAboveOverlaysProperty).toBool())
      window->raise();
}

void AnnotationOverlayWindow::showEvent(QShowEvent* event) {
  QRasterWindow::showEvent(event);
  QTimer::singleShot(0, this, [] { raiseCurtains(); });
}

void AnnotationOverlayWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, content_);
}

void AnnotationOverlayWindow::resizeEvent(QResizeEvent*) {
  if (content_.size() != size())
    refresh();
}

}  // namespace orvanta
