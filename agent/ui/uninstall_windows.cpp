#include "agent/ui/uninstall_windows.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QQuickItem>
#include <QScreen>

#include "agent/ui/notice_window.h"
#include "agent/ui/tarsel_uninstaller.h"
#include "client/logging/logging.h"

namespace tarsel {
namespace {

constexpr const char* kModule = "qrc:/qt-project.org/imports/Orvanta/Tarsel/";

void centre(QWindow& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  const QRect area = screen->availableGeometry();
  window.setPosition(area.x() + (area.width() - window.width()) / 2,
                     area.y() + (area.height() - window.height()) / 2);
}

}  // namespace

UninstallWindows::UninstallWindows(QQmlEngine& engine, Actions actions, QObject* parent)
    : QObject(parent), engine_(engine), actions_(std::move(actions)) {}

UninstallWindows::~UninstallWindows() {
  dispose(confirmation_);
  dispose(alert_);
}

void UninstallWindows::dispose(QPointer<QQuickView>& view) {
  if (!view)
    return;
  QQuickView* old = view;
  view = nullptr;
  // Nothing of the old window reaches us any more, not even a second click before it is gone.
  if (QQuickItem* root = old->rootObject())
    root->disconnect(this);
  old->disconnect(this);
  old->hide();
  old->deleteLater();
}

QQuickView* UninstallWindows::makeView(const QString& file, const QVariantMap& properties) {
  auto* view = new QQuickView(&engine_, nullptr);
  view->setInitialProperties(properties);
  view->setResizeMode(QQuickView::SizeViewToRootObject);
  view->setSource(QUrl(QString::fromUtf8(kModule) + file));
  if (view->status() == QQuickView::Error) {
    for (const auto& error : view->errors())
      orvanta::Logging::shared().logger().error("TarselUninstaller", error.toString().toStdString());
  }
  return view;
}

void UninstallWindows::showConfirmation() {
  dispose(confirmation_);
  auto* view = makeView(QStringLiteral("UninstallConfirmationView.qml"), {});
  view->setTitle(QString::fromUtf8(TarselUninstaller::kTitle));
  // No title bar, so no close control of its own: its buttons (and Escape) close it.
  view->setFlags(Qt::Dialog | Qt::FramelessWindowHint);
  keepAbove(*view, actions_.windowBelow ? actions_.windowBelow() : nullptr);
  if (QQuickItem* root = view->rootObject()) {
    connect(root, SIGNAL(closeClicked()), this, SLOT(confirmationClosed()));
    connect(root, SIGNAL(uninstallClicked()), this, SLOT(confirmationConfirmed()));
    view->resize(root->size().toSize().expandedTo(QSize(1, 1)));
  }
  centre(*view);
  confirmation_ = view;
  view->show();
  view->raise();
  view->requestActivate();
}

void UninstallWindows::confirmationClosed() {
  dispose(confirmation_);
}

void UninstallWindows::confirmationConfirmed() {
  dispose(confirmation_);
  // From the event loop: the removal blocks this thread while the administrator is asked.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (actions_.uninstall)
          actions_.uninstall();
      },
      Qt::QueuedConnection);
}

void UninstallWindows::showError(const std::string& message) {
  showAlert(uninstallAlertContent(UninstallResult::failed, message));
}

void UninstallWindows::showUninstalled() {
  showAlert(uninstallAlertContent(UninstallResult::uninstalled));
}

void UninstallWindows::showAlert(const UninstallAlertContent& content) {
  dispose(alert_);
  auto* view =
      makeView(QStringLiteral("UninstallAlertView.qml"),
               {{QStringLiteral("message"), QString::fromStdString(content.message)},
                {QStringLiteral("buttonLabel"),
                 QString::fromUtf8(content.button.data(), static_cast<qsizetype>(content.button.size()))}});
  view->setTitle(QString::fromUtf8(TarselUninstaller::kTitle));
  view->setFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  keepAbove(*view, actions_.windowBelow ? actions_.windowBelow() : nullptr);
  alertQuits_ = content.quitsWhenClosed;
  if (QQuickItem* root = view->rootObject()) {
    connect(root, SIGNAL(closeClicked()), this, SLOT(alertClosed()));
    view->resize(root->size().toSize().expandedTo(QSize(1, 1)));
  }
  // The window's own close control dismisses the alert as its button does.
  connect(view, &QWindow::visibleChanged, this, [this, view](bool visible) {
    if (!visible && alert_ == view)
      alertClosed();
  });
  centre(*view);
  alert_ = view;
  view->show();
  view->raise();
  view->requestActivate();
}

void UninstallWindows::alertClosed() {
  if (!alert_)
    return;
  const bool quits = alertQuits_;
  dispose(alert_);
  if (quits && actions_.quit)
    actions_.quit();
}

}  // namespace tarsel
