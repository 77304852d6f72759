#include "client/update/qt/update_window_qt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRasterWindow>
#include <QScreen>

#include "client/update/app_updater.h"

namespace orvanta {

namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 200;

}  // namespace

class UpdateWindowSurface final : public QRasterWindow {
 public:
  UpdateWindowSurface() {
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(kWidth, kHeight);
  }

  AppUpdaterScreen content;
  std::shared_ptr<UpdateWindowDelegate> delegate;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), height()), QGuiApplication::palette().window());
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(20, 20, width() - 40, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(content.title));
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(20, 60, width() - 40, height() - 80),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(content.label));
  }

  void closeEvent(QCloseEvent* event) override {
    // Closing only hides: the window is kept for the next screen.
    if (delegate && !delegate->windowShouldClose()) {
      event->ignore();
      return;
    }
    event->ignore();
    hide();
  }
};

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

void QtUpdateWindow::setContent(AppUpdaterScreen screen) {
  surface_->content = std::move(screen);
  surface_->update();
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

QRasterWindow& QtUpdateWindow::window() {
  return *surface_;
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
