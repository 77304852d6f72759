#include "client/ui/statusbar/qt/screen_border_frame_manager.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cstdint>
#include <map>
#include <tuple>

#include "client/framework/models/application_model.h"
#include "client/framework/qt/main_thread_executor.h"
#include "client/framework/services/data_model_service.h"
#include "client/logging/logging.h"
#include "client/ui/statusbar/screen_border_rule.h"
#include "platform/x11/compositing.h"

namespace orvanta {

namespace {

QRegion roundedRegion(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return QRegion(path.toFillPolygon().toPolygon());
}

using FrameKey = std::tuple<int, int, int, int>;

// The frames on screen, one window each, shared by every manager that shows the same frame: the status bar's
// and the navigation's streaming view models (and the headless shape's manager) all follow the same stream,
// and each window of its own stacked a second identical ring on the first. Main thread.
std::map<FrameKey, std::weak_ptr<ScreenBorderWindow>>& framesOnScreen() {
  static std::map<FrameKey, std::weak_ptr<ScreenBorderWindow>> frames;
  return frames;
}

std::shared_ptr<ScreenBorderWindow> frameWindow(const QRect& geometry) {
  const FrameKey key{geometry.x(), geometry.y(), geometry.width(), geometry.height()};
  auto& frames = framesOnScreen();
  if (auto shown = frames[key].lock())
    return shown;
  // Hidden, then deleted; never closed: closing the only window on screen counts as closing the last
  // window, which ends a client whose interface is shown (a headless run's main window is not always on
  // screen while the frame changes).
  std::shared_ptr<ScreenBorderWindow> window(new ScreenBorderWindow, [key](ScreenBorderWindow* gone) {
    gone->hide();
    delete gone;
    auto& frames = framesOnScreen();
    if (auto entry = frames.find(key); entry != frames.end() && entry->second.expired())
      frames.erase(entry);
  });
  window->setGeometry(geometry);
  // A compositing manager takes a window over a whole screen, on top, for a full-screen game or video and
  // stops drawing the screen while it shows: the rest of the screen froze as it was when the ring came.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    window->create();
    platform::keepCompositedUnder(static_cast<std::uint64_t>(window->winId()));
  }
  window->show();
  window->raise();
  frames[key] = window;
  return window;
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
  const QRect geometry(int(frame.x), int(frame.y), int(frame.width), int(frame.height));
  if (panel_ && panel_->geometry() == geometry && panel_->isVisible())
    return;
  hideBorder();
  panel_ = frameWindow(geometry);
}

void ScreenBorderFrameManager::hideBorder() {
  panel_.reset();
}

}  // namespace orvanta
