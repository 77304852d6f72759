#include "client/ui/foundation/qt/qt_request_window_host.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "client/logging/logging.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/foundation/qt/rounded_window_shape.h"

namespace orvanta {

namespace {

using Dialog = RequestNotification::Dialog;

QString dialogKind(Dialog dialog) {
  switch (dialog) {
    case Dialog::kCertWarning:
      return QStringLiteral("CertWarning");
    case Dialog::kFileDownload:
      return QStringLiteral("FileDownload");
    case Dialog::kBlockedFiles:
      return QStringLiteral("BlockedFiles");
    case Dialog::kRemoveExistingApps:
      return QStringLiteral("RemoveExistingApps");
    case Dialog::kPermissionRequest:
      return QStringLiteral("PermissionRequest");
    case Dialog::kYesNo:
    case Dialog::kEndSession:
    case Dialog::kOkOnly:
    case Dialog::kProxyUserPasswordPrompt:
      break;
  }
  return QStringLiteral("YesNo");
}

RequestAnswer::Kind answerKind(Dialog dialog) {
  switch (dialog) {
    case Dialog::kPermissionRequest:
      return RequestAnswer::Kind::kPermissionRequest;
    case Dialog::kFileDownload:
      return RequestAnswer::Kind::kFileDownload;
    case Dialog::kBlockedFiles:
      return RequestAnswer::Kind::kBlockedFiles;
    default:
      return RequestAnswer::Kind::kYesNo;
  }
}

// Takes the view's `answered(bool, bool)` signal to the host.
class AnswerRelay final : public QObject {
  Q_OBJECT

 public:
  AnswerRelay(std::function<void(bool, bool)> forward, QObject* parent)
      : QObject(parent), forward_(std::move(forward)) {}

 public Q_SLOTS:
  void answered(bool result, bool alwaysAllow) {
    if (forward_)
      forward_(result, alwaysAllow);
  }

 private:
  std::function<void(bool, bool)> forward_;
};

// The window's size for its content: at least `least`, grown to the content's own (implicit) size so that no
// part of a dialog taller or wider than the usual request window is cut off, but never past the screen's
// free area (the dialogs scroll their lists within that).
QSize fittingSize(const QQuickView& window, const QQuickItem* content, SizeF least) {
  double width = least.width;
  double height = least.height;
  if (content) {
    width = std::max(width, content->implicitWidth());
    height = std::max(height, content->implicitHeight());
  }
  if (const QScreen* screen = window.screen()) {
    const QRect free = screen->availableGeometry();
    if (free.width() > 0)
      width = std::min(width, static_cast<double>(free.width()));
    if (free.height() > 0)
      height = std::min(height, static_cast<double>(free.height()));
  }
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

// Follows the content's size: a dialog whose list or texts grow after the window was made gets the room it
// needs; a window already on screen keeps its centre.
void fitToContent(QQuickView& window, QQuickItem* content, SizeF least) {
  const QSize size = fittingSize(window, content, least);
  if (size == window.size())
    return;
  // The window is of fixed size (see `open`): its new size is its new fixed size.
  window.setMinimumSize(size);
  window.setMaximumSize(size);
  if (!window.isVisible()) {
    window.resize(size);
    return;
  }
  const QPoint centre = window.geometry().center();
  window.setGeometry(QRect(QPoint(centre.x() - size.width() / 2, centre.y() - size.height() / 2), size));
}

}  // namespace

QtRequestWindowHost::ContentSource QtRequestWindowHost::defaultContent() {
  return {"import Orvanta.Foundation\nRequestWindowView {}\n", {}};
}

QtRequestWindowHost::QtRequestWindowHost(QtWindowSystem& windows,
                                         QQmlEngine& engine,
                                         std::function<std::optional<WindowId>()> mainWindow,
                                         std::function<void(WindowId)> orderAboveMainWindow,
                                         QObject* parent)
    : QObject(parent),
      windows_(windows),
      engine_(engine),
      mainWindow_(std::move(mainWindow)),
      orderAboveMainWindow_(std::move(orderAboveMainWindow)) {}

QtRequestWindowHost::~QtRequestWindowHost() {
  for (auto& [id, view] : views_)
    delete view.data();
}

WindowId QtRequestWindowHost::open(const RequestNotification& notification,
                                   const RequestView& view,
                                   SizeF size) {
  auto* window = new QQuickView(&engine_, nullptr);
  window->setFlags(Qt::Window | Qt::FramelessWindowHint);
  QtWindowSystem::useAlphaSurface(*window);
  window->setResizeMode(QQuickView::SizeRootObjectToView);
  window->resize(static_cast<int>(size.width), static_cast<int>(size.height));
  OVTheme& theme = OVTheme::shared();
  // Taken once: a later palette switch does not repaint an open request window's background.
  window->setColor(theme.isHighContrast() ? theme.colors()->property("brand").value<QColor>()
                                          : theme.colors()->property("window").value<QColor>());

  const QVariantMap properties{
      {QStringLiteral("description"), QString::fromStdString(notification.description)},
      {QStringLiteral("dialogKind"), dialogKind(view.dialog.value_or(Dialog::kYesNo))},
      {QStringLiteral("defaultYes"), view.defaultYes},
      {QStringLiteral("userName"), QString::fromStdString(view.userName)},
  };
  QObject* content = nullptr;
  QQmlComponent* component = nullptr;
  auto build = [&](const ContentSource& source) {
    component = new QQmlComponent(&engine_, window);
    component->setData(source.qml, QUrl());
    QVariantMap all = properties;
    if (source.properties)
      all.insert(source.properties(notification, view));
    // A component that failed to load must not be asked to create (Qt crashes there).
    if (component->isReady())
      content = component->createWithInitialProperties(all);
    if (!content) {
      Logging::shared().logger().error(
          "WindowFactory", "request view could not be built: " + component->errorString().toStdString());
    }
  };
  build(content_);
  if (!content && content_.qml != defaultContent().qml)
    build(defaultContent());
  if (content) {
    window->setContent(QUrl(), component, content);
    const std::string id = notification.id;
    const RequestAnswer::Kind kind = answerKind(notification.dialog);
    auto* relay = new AnswerRelay(
        [this, id, kind](bool result, bool always) { answered(id, kind, result, always); }, window);
    QObject::connect(content, SIGNAL(answered(bool, bool)), relay, SLOT(answered(bool, bool)));
    if (auto* item = qobject_cast<QQuickItem*>(content)) {
      fitToContent(*window, item, size);
      QPointer<QQuickItem> watched(item);
      const auto refit = [window, watched, size] {
        if (watched)
          fitToContent(*window, watched.data(), size);
      };
      QObject::connect(item, &QQuickItem::implicitWidthChanged, window, refit);
      QObject::connect(item, &QQuickItem::implicitHeightChanged, window, refit);
    }
  }
  // A rounded dialog's see-through corners showed black on a desktop without a compositor.
  followRoundedContentShape(*window);
  QWindow* mainWindow = nullptr;
  if (const auto main = mainWindow_ ? mainWindow_() : std::nullopt) {
    if ((mainWindow = windows_.window(*main)))
      window->setTransientParent(mainWindow);
  }
  const WindowId id = windows_.registerWindow(window);
  if (orderAboveMainWindow_) {
    auto reorder = [this, id] { orderAboveMainWindow_(id); };
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, window, reorder);
    // Only the main window of the moment this window was made.
    if (mainWindow) {
      QObject::connect(mainWindow, &QWindow::windowStateChanged, window, [reorder](Qt::WindowState state) {
        if (state != Qt::WindowMinimized)
          reorder();
      });
    }
  }
  // Borderless and of fixed size.
  windows_.setStyleMask(id, 0);
  views_[id] = window;
  return id;
}

void QtRequestWindowHost::close(WindowId id) {
  auto found = views_.find(id);
  if (found == views_.end())
    return;
  QPointer<QQuickView> window = found->second;
  views_.erase(found);
  windows_.unregisterWindow(id);
  if (window) {
    window->hide();
    // Later: the close may come from inside the window's own answer.
    window->deleteLater();
  }
}

QQuickView* QtRequestWindowHost::view(WindowId id) const {
  auto found = views_.find(id);
  return found == views_.end() ? nullptr : found->second.data();
}

void QtRequestWindowHost::answered(const std::string& id,
                                   RequestAnswer::Kind kind,
                                   bool result,
                                   bool alwaysAllow) {
  if (answerHandler_)
    answerHandler_(RequestAnswer{kind, result, alwaysAllow, id});
}

}  // namespace orvanta

#include "qt_request_window_host.moc"
