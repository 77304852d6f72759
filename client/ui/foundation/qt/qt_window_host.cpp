#include "client/ui/foundation/qt/qt_window_host.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>

#include "client/logging/logging.h"
#include "client/ui/foundation/qt/ov_theme.h"

namespace orvanta {

namespace {

// A window whose close button asks first, and reports a close it let happen.
class HostedView final : public QQuickView {
 public:
  HostedView(QQmlEngine* engine, std::function<bool()> shouldClose, std::function<void()> willClose)
      : QQuickView(engine, nullptr), shouldClose_(std::move(shouldClose)), willClose_(std::move(willClose)) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Close) {
      if (shouldClose_ && !shouldClose_()) {
        event->ignore();
        return true;
      }
      const bool handled = QQuickView::event(event);
      if (event->isAccepted() && willClose_)
        willClose_();
      return handled;
    }
    return QQuickView::event(event);
  }

 private:
  std::function<bool()> shouldClose_;
  std::function<void()> willClose_;
};

}  // namespace

QtWindowHost::QtWindowHost(QtWindowSystem& windows, QQmlEngine& engine, QObject* parent)
    : QObject(parent), windows_(windows), engine_(engine) {}

QtWindowHost::~QtWindowHost() {
  for (auto& [id, view] : views_)
    delete view.data();
}

WindowId QtWindowHost::create(const Blueprint& blueprint) {
  auto* window = new HostedView(&engine_, blueprint.shouldClose, blueprint.willClose);
  QtWindowSystem::useAlphaSurface(*window);
  window->setTitle(QString::fromStdString(blueprint.title));
  window->setResizeMode(QQuickView::SizeRootObjectToView);
  const QSize size(static_cast<int>(blueprint.size.width), static_cast<int>(blueprint.size.height));
  window->resize(size);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window->setPosition(area.center() - QPoint(size.width() / 2, size.height() / 2));
  }
  OVTheme& theme = OVTheme::shared();
  window->setColor(blueprint.brandBackground ? theme.colors()->property("brand").value<QColor>()
                                             : theme.colors()->property("window").value<QColor>());

  auto* component = new QQmlComponent(&engine_, window);
  QObject* content = nullptr;
  if (auto source = sources_.find(blueprint.content); source != sources_.end()) {
    component->setData(source->second, QUrl());
    // A component that failed to load must not be asked to create (Qt crashes there).
    if (component->isReady())
      content = component->create();
  } else {
    component->setData("import Orvanta.Foundation\nWindowPlaceholder {}\n", QUrl());
    content = component->createWithInitialProperties(
        {{QStringLiteral("label"), QString::fromStdString(blueprint.title)}});
  }
  if (content)
    window->setContent(QUrl(), component, content);
  else
    Logging::shared().logger().error(
        "WindowFactory", "window content could not be built: " + component->errorString().toStdString());

  const WindowId id = windows_.registerWindow(window);
  windows_.setStyleMask(id, blueprint.styleMask);
  views_[id] = window;
  return id;
}

void QtWindowHost::setContentMinSize(WindowId id, SizeF size) {
  if (QQuickView* window = view(id))
    window->setMinimumSize(QSize(static_cast<int>(size.width), static_cast<int>(size.height)));
}

void QtWindowHost::destroy(WindowId id) {
  auto found = views_.find(id);
  if (found == views_.end())
    return;
  QPointer<QQuickView> window = found->second;
  views_.erase(found);
  windows_.unregisterWindow(id);
  if (window) {
    window->hide();
    window->deleteLater();
  }
}

QQuickView* QtWindowHost::view(WindowId id) const {
  auto found = views_.find(id);
  return found == views_.end() ? nullptr : found->second.data();
}

}  // namespace orvanta
