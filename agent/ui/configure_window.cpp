#include "agent/ui/configure_window.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>

#include "agent/ui/tarsel_ui_rules.h"
#include "agent/ui/tarsel_view_model.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"

namespace tarsel {

ConfigureWindow::ConfigureWindow(QQmlEngine& engine,
                                 std::function<std::unique_ptr<TarselViewModel>()> makeViewModel,
                                 std::function<void()> closed,
                                 QObject* parent)
    : QObject(parent),
      engine_(engine),
      makeViewModel_(std::move(makeViewModel)),
      closed_(std::move(closed)) {}

ConfigureWindow::~ConfigureWindow() {
  if (view_) {
    view_->disconnect(this);
    delete view_;
  }
}

void ConfigureWindow::open() {
  if (view_)
    return;  // the open window is not brought forward either
  auto* view = new QQuickView(&engine_, nullptr);
  auto* viewModel = makeViewModel_ ? makeViewModel_().release() : nullptr;
  if (viewModel)
    viewModel->setParent(view);
  view->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(viewModel)},
                              {QStringLiteral("showsPanes"), true}});
  view->setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Orvanta/Tarsel/ContentView.qml")));
  if (view->status() == QQuickView::Error) {
    for (const auto& error : view->errors())
      orvanta::Logging::shared().logger().error("AppDelegate", error.toString().toStdString());
  }
  // The window names the product: a window list shows many windows called "Configure".
  view->setTitle(QString::fromStdString(orvanta::localized("ConfigureWindowTitle")));
  view->setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  const QSize size(kConfigureWindowWidth, kConfigureWindowHeight);
  view->setMinimumSize(size);
  view->setMaximumSize(size);
  view->resize(size);
  if (auto* screen = QGuiApplication::primaryScreen()) {
    const auto geometry = screen->geometry();
    const auto origin = configureWindowOrigin(geometry.x(), geometry.y(), geometry.width());
    view->setFramePosition(QPoint(origin.x, origin.y));
  }
  // Closed by the person (or hidden): the window goes and the next "Configure" makes a new one.
  connect(view, &QWindow::visibleChanged, this, [this, view](bool visible) {
    if (visible || view_ != view)
      return;
    view_ = nullptr;
    view->disconnect(this);
    view->deleteLater();
    if (closed_)
      closed_();
  });
  view_ = view;
  view->show();
  view->raise();
  view->requestActivate();
}

}  // namespace tarsel
