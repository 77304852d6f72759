#include "client/ui/collaboration/qt/whiteboard_overlay_manager.h"

#include <QPainter>
#include <QPainterPath>

#include "client/logging/logging.h"

namespace orvanta {
namespace {

QRect rectOf(const StreamingDisplay& display) {
  return QRect(static_cast<int>(display.frame.x), static_cast<int>(display.frame.y),
               static_cast<int>(display.frame.width), static_cast<int>(display.frame.height));
}

PathRect pathRectOf(const StreamingDisplay& display) {
  return {display.frame.x, display.frame.y, display.frame.width, display.frame.height};
}

QColor colorOf(const AnnotationColor& color) {
  return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                          static_cast<float>(color.blue),
                          static_cast<float>(std::clamp(color.alpha, 0.0, 1.0)));
}

QPainterPath painterPath(const Path& path) {
  QPainterPath result;
  for (const auto& element : path.elements) {
    const auto& p = element.points;
    switch (element.kind) {
      case PathElement::Kind::moveTo:
        result.moveTo(p[0].x, p[0].y);
        break;
      case PathElement::Kind::lineTo:
        result.lineTo(p[0].x, p[0].y);
        break;
      case PathElement::Kind::quadTo:
        result.quadTo(p[0].x, p[0].y, p[1].x, p[1].y);
        break;
      case PathElement::Kind::cubicTo:
        result.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        break;
      case PathElement::Kind::close:
        result.closeSubpath();
        break;
    }
  }
  return result;
}

}  // namespace

void WhiteboardOverlayManager::createWindowIfNeeded() {
  if (window_)
    return;
  window_ = std::make_unique<AnnotationOverlayWindow>([this](QPainter& painter) { paint(painter); });
  Logging::shared().logger().debug(kLogComponent, "Created whiteboard overlay window");
}

void WhiteboardOverlayManager::bringForward() {
  window_->refresh();
  if (!window_->isVisible())
    window_->show();
  window_->raiseBelowCurtains();
}

void WhiteboardOverlayManager::showOverlay(const std::optional<StreamingDisplay>& display) {
  currentDisplay_ = display;
  if (!display) {
    if (window_)
      window_->hide();
    canvas_.removeAllShapes();
    return;
  }
  createWindowIfNeeded();
  canvas_.setDisplayFrame(pathRectOf(*display));
  window_->placeOn(rectOf(*display));
  bringForward();
}

void WhiteboardOverlayManager::drawShape(const WhiteboardShapeMessage& shape) {
  if (!currentDisplay_)
    return;
  createWindowIfNeeded();
  canvas_.setDisplayFrame(pathRectOf(*currentDisplay_));
  canvas_.addShape(shape);
  bringForward();
}

void WhiteboardOverlayManager::removeShape(const std::string& id) {
  if (canvas_.removeShape(id) && window_)
    window_->refresh();
}

void WhiteboardOverlayManager::clearShapes() {
  canvas_.removeAllShapes();
  if (window_)
    window_->refresh();
}

void WhiteboardOverlayManager::hideOverlay() {
  if (window_)
    window_->hide();
  canvas_.removeAllShapes();
  if (window_)
    window_->refresh();
}

void WhiteboardOverlayManager::closeOverlay() {
  // Hidden and deleted, not closed: a closed overlay that was the only window on screen would count as the
  // last window closed and end the client.
  if (window_)
    window_->hide();
  window_.reset();
  // The next window starts with an empty canvas.
  canvas_.removeAllShapes();
}

void WhiteboardOverlayManager::paint(QPainter& painter) const {
  for (const auto& layer : canvas_.layers()) {
    const QPainterPath path = painterPath(layer.path);
    if (layer.fill)
      painter.fillPath(path, colorOf(*layer.fill));
    QPen pen(colorOf(layer.stroke), layer.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(path, pen);
  }
}

}  // namespace orvanta
