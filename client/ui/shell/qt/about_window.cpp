#include "client/ui/shell/qt/about_window.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>

#include <utility>

#include "client/logging/logging.h"
#include "client/ui/shell/qt/main_window_shell.h"

// The About view is the dialogs' About box.
Q_IMPORT_QML_PLUGIN(Orvanta_DialogsPlugin)

namespace orvanta {
namespace {

void bringToFront(QWindow& window) {
  window.show();
  window.raise();
  window.requestActivate();
}

}  // namespace

AboutWindowFactory::AboutWindowFactory(QQmlEngine& engine, QString title)
    : engine_(engine), title_(std::move(title)) {}

AboutWindowFactory::~AboutWindowFactory() = default;

QQuickWindow* AboutWindowFactory::openOrFocusWindow(bool forceNewWindow) {
  if (!forceNewWindow) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->title() != title_)
        continue;
      bringToFront(*window);
      return qobject_cast<QQuickWindow*>(window);
    }
  }
  auto window = std::make_unique<QQuickView>(&engine_, nullptr);
  window->setTitle(title_);
  window->setResizeMode(QQuickView::SizeRootObjectToView);
  window->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* component = new QQmlComponent(&engine_, window.get());
  component->setData("import Orvanta.Shell\nAboutView {}\n", QUrl());
  if (QObject* content = component->create())
    window->setContent(QUrl(), component, content);
  else
    Logging::shared().logger().error(
        "Shell", "The About view could not be made: " + component->errorString().toStdString());
  window->resize(kWidth, kHeight);
  MainWindowShell::centre(*window);
  bringToFront(*window);
  windows_.push_back(std::move(window));
  return windows_.back().get();
}

}  // namespace orvanta
