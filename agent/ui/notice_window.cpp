#include "agent/ui/notice_window.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>

#include "client/logging/logging.h"

namespace tarsel {

void keepAbove(QWindow& window, QWindow* below) {
  if (!below || !below->isVisible())
    return;
  window.setTransientParent(below);
  window.setFlag(Qt::WindowStaysOnTopHint, true);
}

NoticeWindow::NoticeWindow(QQmlEngine& engine, std::function<QWindow*()> windowBelow, QObject* parent)
    : QObject(parent), engine_(engine), windowBelow_(std::move(windowBelow)) {}

NoticeWindow::~NoticeWindow() {
  delete view_;
}

void NoticeWindow::show(const std::string& title, const std::string& message) {
  if (view_) {
    QQuickView* old = view_;
    view_ = nullptr;
    old->disconnect(this);
    old->hide();
    old->deleteLater();
  }
  auto* view = new QQuickView(&engine_, nullptr);
  view->setInitialProperties({{QStringLiteral("message"), QString::fromStdString(message)},
                              {QStringLiteral("buttonLabel"), QStringLiteral("Close")}});
  view->setResizeMode(QQuickView::SizeViewToRootObject);
  view->setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Orvanta/Tarsel/UninstallAlertView.qml")));
  if (view->status() == QQuickView::Error) {
    for (const auto& error : view->errors())
      orvanta::Logging::shared().logger().error("AppDelegate", error.toString().toStdString());
  }
  view->setTitle(QString::fromStdString(title));
  view->setFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  keepAbove(*view, windowBelow_ ? windowBelow_() : nullptr);
  if (QQuickItem* root = view->rootObject()) {
    connect(root, SIGNAL(closeClicked()), this, SLOT(closeClicked()));
    view->resize(root->size().toSize().expandedTo(QSize(1, 1)));
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    view->setPosition(area.x() + (area.width() - view->width()) / 2,
                      area.y() + (area.height() - view->height()) / 2);
  }
  view_ = view;
  view->show();
  view->raise();
  view->requestActivate();
}

void NoticeWindow::closeClicked() {
  if (!view_)
    return;
  QQuickView* view = view_;
  view_ = nullptr;
  view->disconnect(this);
  view->hide();
  view->deleteLater();
}

}  // namespace tarsel
