#include "client/ui/shell/qt/main_window_shell.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include "client/logging/logging.h"
#include "client/ui/session/qt/session_view_models.h"
#include "client/ui/shell/qt/shell_commands_model.h"

namespace orvanta {

QQuickItem* MainWindowShell::attach(QQuickWindow& window,
                                    QQmlEngine& engine,
                                    ShellCommandsModel& commands,
                                    SessionViewModels& viewModels) {
  window.setMinimumSize(QSize(kMinimumWidth, kMinimumHeight));
  if (window.width() < kMinimumWidth || window.height() < kMinimumHeight)
    window.resize(std::max(window.width(), kMinimumWidth), std::max(window.height(), kMinimumHeight));
  centre(window);

  QQmlComponent component(&engine);
  component.setData("import Orvanta.Shell\nMainWindowContent {}\n", QUrl());
  QObject* object = component.createWithInitialProperties(
      {{"commands", QVariant::fromValue(&commands)}, {"viewModels", QVariant::fromValue(&viewModels)}});
  auto* content = qobject_cast<QQuickItem*>(object);
  if (!content) {
    Logging::shared().logger().error(
        "Shell", "The main window's view could not be made: " + component.errorString().toStdString());
    delete object;
    return nullptr;
  }
  content->setParent(window.contentItem());
  content->setParentItem(window.contentItem());
  // The content follows the window's size.
  auto fit = [content, &window] { content->setSize(QSizeF(window.width(), window.height())); };
  fit();
  QObject::connect(&window, &QWindow::widthChanged, content, fit);
  QObject::connect(&window, &QWindow::heightChanged, content, fit);
  content->forceActiveFocus();
  return content;
}

void MainWindowShell::centre(QWindow& window) {
  const QScreen* screen = window.screen();
  if (!screen)
    return;
  const QRect area = screen->availableGeometry();
  window.setPosition(area.x() + (area.width() - window.width()) / 2,
                     area.y() + (area.height() - window.height()) / 2);
}

}  // namespace orvanta
