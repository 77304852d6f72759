#include "client/update/qt/update_window_qt.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

#include "client/logging/logging.h"
#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/update/app_updater.h"
#include "client/update/update_view_rules.h"

// The window's view and the foundation's controls under it, whichever program shows the window.
Q_IMPORT_QML_PLUGIN(Orvanta_UpdatePlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)

namespace orvanta {

namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 200;

}  // namespace

// Takes the view's button presses to the screen shown.
class UpdateButtonRelay final : public QObject {
  Q_OBJECT

 public:
  explicit UpdateButtonRelay(UpdateWindowSurface& surface) : surface_(surface) {}

 public Q_SLOTS:
  void pressed(const QString& name);

 private:
  UpdateWindowSurface& surface_;
};

class UpdateWindowSurface final : public QQuickView {
 public:
  UpdateWindowSurface() : relay(*this) {
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    resize(kWidth, kHeight);
    setUpFoundationEngine(*engine());
    auto* component = new QQmlComponent(engine(), this);
    component->setData("import Orvanta.Update\nAppUpdaterView {}\n", QUrl());
    if (QObject* made = component->create()) {
      setContent(QUrl(), component, made);
      view = qobject_cast<QQuickItem*>(made);
      QObject::connect(view, SIGNAL(pressed(QString)), &relay, SLOT(pressed(QString)));
    } else {
      Logging::shared().logger().error(
          "AppUpdaterUI", "The update view could not be made: " + component->errorString().toStdString());
    }
  }

  AppUpdaterScreen content;
  std::shared_ptr<UpdateWindowDelegate> delegate;
  QQuickItem* view = nullptr;
  UpdateButtonRelay relay;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Close) {
      // Closing only hides: the window is kept for the next screen.
      event->ignore();
      if (!delegate || delegate->windowShouldClose())
        hide();
      return true;
    }
    return QQuickView::event(event);
  }
};

void UpdateButtonRelay::pressed(const QString& name) {
  // The press answers the screen shown now; an action may replace it while it runs.
  if (const auto role = updateButtonRoleFromName(name.toStdString()))
    pressUpdateButton(surface_.content, *role);
}

QtUpdateWindow::QtUpdateWindow() : surface_(std::make_unique<UpdateWindowSurface>()) {
  if (QScreen* screen = surface_->screen()) {
    const QRect area = screen->availableGeometry();
    surface_->setPosition(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
  }
}

QtUpdateWindow::~QtUpdateWindow() = default;

void QtUpdateWindow::setTitle(const std::string& title) {
  surface_->setTitle(QString::fromStdString(title));
}

bool QtUpdateWindow::hasContentView() const {
  return surface_->view != nullptr;
}

void QtUpdateWindow::setContent(AppUpdaterScreen screen) {
  surface_->content = std::move(screen);
  if (QQuickItem* view = surface_->view) {
    view->setProperty("title", QString::fromStdString(surface_->content.title));
    view->setProperty("label", QString::fromStdString(surface_->content.label));
    view->setProperty("updaterState", static_cast<int>(surface_->content.state));
  }
}

void QtUpdateWindow::orderFrontRegardless() {
  surface_->show();
  surface_->raise();
}

void QtUpdateWindow::orderOut() {
  surface_->hide();
}

void QtUpdateWindow::setDelegate(std::shared_ptr<UpdateWindowDelegate> delegate) {
  surface_->delegate = std::move(delegate);
}

QQuickWindow& QtUpdateWindow::window() {
  return *surface_;
}

QQuickItem* QtUpdateWindow::view() {
  return surface_->view;
}

Executor qtMainExecutor() {
  return [](std::function<void()> task) {
    if (QCoreApplication* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
  };
}

void configureQtUpdater() {
  auto environment = AppUpdaterEnvironment::standard();
  environment.mainExecutor = qtMainExecutor();
  environment.makeWindow = [] { return std::make_unique<QtUpdateWindow>(); };
  AppUpdater::configureShared(std::move(environment));
}

}  // namespace orvanta

#include "update_window_qt.moc"
