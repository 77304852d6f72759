#include "client/ui/statusbar/qt/screen_border_frame_manager.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "client/framework/models/application_model.h"
#include "client/framework/qt/main_thread_executor.h"
#include "client/framework/services/data_model_service.h"
#include "client/logging/logging.h"
#include "client/ui/statusbar/screen_border_rule.h"

namespace orvanta {

namespace {

QRegion roundedRegion(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace

ScreenBorderWindow::ScreenBorderWindow() {
  setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint |
           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
}

void ScreenBorderWindow::resizeEvent(QResizeEvent* event) {
  QRasterWindow::resizeEvent(event);
  // Only the ring is part of the window: inside it the display shows through and takes the pointer.
  const QRectF outer(0, 0, width(), height());
  const QRectF inner =
      outer.adjusted(kScreenBorderWidth, kScreenBorderWidth, -kScreenBorderWidth, -kScreenBorderWidth);
  setMask(roundedRegion(outer, kScreenBorderCornerRadius)
              .subtracted(roundedRegion(inner, kScreenBorderCornerRadius - kScreenBorderWidth)));
}

void ScreenBorderWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(0, 0, width(), height()), QColor(QString::fromLatin1(kScreenBorderColor)));
}

ScreenBorderFrameManager::~ScreenBorderFrameManager() {
  cancellables_.clear();
  hideBorder();
}

void ScreenBorderFrameManager::startObserving(std::shared_ptr<Services> services) {
  auto dataModels = services ? services->dataModel() : nullptr;
  if (!dataModels) {
    Logging::shared().logger().error(kLogComponent, "No data model service: the screen border stays hidden.");
    return;
  }
  update(dataModels->model<StreamingModel>(), services);
  auto publisher = dataModels->modelPublisher<StreamingModel>();
  if (!publisher) {
    Logging::shared().logger().error(kLogComponent,
                                     "No streaming model publisher: the screen border stays hidden.");
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  publisher->receiveOn(mainThreadExecutor())
      .sink([this, alive, services](const StreamingModel& model) {
        if (alive.lock())
          update(model, services);
      })
      .store(cancellables_);
}

void ScreenBorderFrameManager::update(const std::optional<StreamingModel>& model,
                                      const std::shared_ptr<Services>& services) {
  bool ableToShareScreen = false;
  if (model && model->state.kind == StreamingModel::StreamingState::Kind::active) {
    auto dataModels = services ? services->dataModel() : nullptr;
    auto application = dataModels ? dataModels->applicationModel() : std::nullopt;
    ableToShareScreen = application && application->ableToShareScreen;
  }
  const auto frame = screenBorderFrame(model, ableToShareScreen);
  if (!frame) {
    hideBorder();
    return;
  }
  Logging::shared().logger().debug(kLogComponent, screenBorderLogLine(*frame));
  showBorder(*frame);
}

void ScreenBorderFrameManager::showBorder(const StreamingDisplay::Rect& frame) {
  hideBorder();
  panel_ = std::make_unique<ScreenBorderWindow>();
  panel_->setGeometry(QRect(int(frame.x), int(frame.y), int(frame.width), int(frame.height)));
  panel_->show();
  panel_->raise();
}

void ScreenBorderFrameManager::hideBorder() {
  if (!panel_)
    return;
  // Hidden, then deleted; never closed: closing the only window on screen counts as closing the last
  // window, which ends a client whose interface is shown (a headless run's main window is not always on
  // screen while the frame changes).
  panel_->hide();
  panel_.reset();
}

}  // namespace orvanta
