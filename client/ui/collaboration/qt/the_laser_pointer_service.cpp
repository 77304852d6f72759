#include "client/ui/collaboration/qt/the_laser_pointer_service.h"

#include <QPainter>

#include "client/collaboration/events/laser_pointer_model.h"
#include "client/framework/services/services.h"
#include "client/media/events/streaming_model.h"

namespace orvanta {

TheLaserPointerService::TheLaserPointerService(Dependencies dependencies) : deps_(std::move(dependencies)) {
  clock_.start();
}

TheLaserPointerService::~TheLaserPointerService() = default;

double TheLaserPointerService::now() const {
  if (deps_.clock)
    return deps_.clock();
  return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

void TheLaserPointerService::onMain(std::function<void(TheLaserPointerService&)> work) {
  deps_.mainQueue.post([alive = std::weak_ptr<bool>(alive_), this, work = std::move(work)] {
    if (alive.lock())
      work(*this);
  });
}

bool TheLaserPointerService::showPointerWindow() {
  if (window_)
    return true;
  auto dataModel = deps_.dataModel;
  if (!dataModel) {
    // The program's service is made with the registry, before it can name the data model.
    auto registry = services();
    dataModel = registry ? registry->dataModel() : nullptr;
  }
  if (!dataModel)
    return false;
  const auto laser = dataModel->model<LaserPointerModel>();
  const auto streaming = dataModel->model<StreamingModel>();
  if (!laser || !laser->screenId || !streaming)
    return false;
  display_.reset();
  for (const auto& display : streaming->displays) {
    if (display.id == *laser->screenId)
      display_ = display;
  }
  if (!display_)
    return false;
  const auto& frame = display_->frame;
  dot_.emplace(LaserDot::Point{frame.width / 2, frame.height / 2});
  window_ = std::make_unique<AnnotationOverlayWindow>([this](QPainter& painter) { paint(painter); });
  frameTimer_ = std::make_unique<QTimer>();
  frameTimer_->setInterval(16);
  QObject::connect(frameTimer_.get(), &QTimer::timeout, [this] { tick(); });
  window_->placeOn(QRect(static_cast<int>(frame.x), static_cast<int>(frame.y), static_cast<int>(frame.width),
                         static_cast<int>(frame.height)));
  window_->show();
  window_->raise();
  return true;
}

LaserDot::Point TheLaserPointerService::topLeft(double x, double y) const {
  // The loop hands bottom-left positions; the window counts from its top-left corner.
  return {x, display_ ? display_->frame.height - y : y};
}

void TheLaserPointerService::movePointer(double x, double y) {
  {
    std::lock_guard guard(moveLock_);
    pendingMove_ = std::make_pair(x, y);
    if (moveQueued_)
      return;
    moveQueued_ = true;
  }
  onMain([](TheLaserPointerService& self) {
    std::optional<std::pair<double, double>> move;
    {
      std::lock_guard guard(self.moveLock_);
      move = std::exchange(self.pendingMove_, std::nullopt);
      self.moveQueued_ = false;
    }
    if (!move || !self.showPointerWindow())
      return;
    self.dot_->move(self.topLeft(move->first, move->second), self.now());
    self.tick();
  });
}

void TheLaserPointerService::pulsePointer(double x, double y) {
  onMain([x, y](TheLaserPointerService& self) {
    if (!self.showPointerWindow())
      return;
    self.dot_->pulse(self.topLeft(x, y), self.now());
    self.tick();
  });
}

void TheLaserPointerService::hidePointer() {
  closePointer();
}

void TheLaserPointerService::closePointer() {
  onMain([](TheLaserPointerService& self) {
    self.frameTimer_.reset();
    // Hidden and deleted, not closed: a closed pointer window that was the only window on screen would
    // count as the last window closed and end the client.
    if (self.window_)
      self.window_->hide();
    self.window_.reset();
    self.dot_.reset();
    self.display_.reset();
  });
}

void TheLaserPointerService::tick() {
  if (!window_ || !dot_)
    return;
  window_->refresh();
  // Frames go on until the window is on screen too: what is drawn before it is mapped would be lost.
  if (dot_->animating(now()) || !window_->isExposed()) {
    if (!frameTimer_->isActive())
      frameTimer_->start();
  } else {
    frameTimer_->stop();
  }
}

void TheLaserPointerService::paint(QPainter& painter) {
  if (!dot_ || !dot_->visible())
    return;
  const double t = now();
  const auto center = dot_->center(t);
  const double diameter = dot_->diameter(t);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xFF, 0, 0));
  painter.drawEllipse(QPointF(center.x, center.y), diameter / 2, diameter / 2);
}

}  // namespace orvanta
