#include "client/ui/collaboration/qt/chat/qt_chat_application_shell.h"

#include <QGuiApplication>
#include <QWindow>

#include "client/ui/foundation/qt/ov_theme.h"

namespace orvanta {

QtChatApplicationShell& QtChatApplicationShell::shared() {
  // Never destroyed: view models may still hold it while the application object goes away.
  static auto* shell = new QtChatApplicationShell();
  return *shell;
}

QWindow* QtChatApplicationShell::mainWindow() {
  // The main window is the first window titled with the application's name; request windows, the About box
  // and the file-transfer window carry other titles.
  const QString name = OVTheme::shared().appName();
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() == name)
      return window;
  }
  return nullptr;
}

bool QtChatApplicationShell::isActive() const {
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool QtChatApplicationShell::isHidden() const {
  const QWindow* window = mainWindow();
  return !window || (!window->isVisible() && window->windowState() != Qt::WindowMinimized);
}

std::optional<bool> QtChatApplicationShell::isMainWindowMinimized() const {
  const QWindow* window = mainWindow();
  if (!window)
    return std::nullopt;
  return window->windowState() == Qt::WindowMinimized;
}

void QtChatApplicationShell::activateIgnoringOtherApps() {
  if (QWindow* window = mainWindow())
    window->requestActivate();
}

void QtChatApplicationShell::bringMainWindowToFront() {
  QWindow* window = mainWindow();
  if (!window)
    return;
  if (window->windowState() == Qt::WindowMinimized)
    window->setWindowState(Qt::WindowNoState);
  window->show();
  window->raise();
}

void QtChatApplicationShell::requestUserAttention() {
  if (QWindow* window = mainWindow())
    window->alert(0);
}

}  // namespace orvanta
