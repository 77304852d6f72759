#pragma once

class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class QWindow;

namespace orvanta {

class SessionViewModels;
class ShellCommandsModel;

// Completes the windowed shape's main window: its content (the client's root view under the application menu,
// the Quit shortcut), its minimum size and its place in the middle of its screen. Main thread.
class MainWindowShell final {
 public:
  static constexpr int kMinimumWidth = 400;
  static constexpr int kMinimumHeight = 300;

  // The content item, owned by the window; null (logged) when the view could not be made.
  static QQuickItem* attach(QQuickWindow& window,
                            QQmlEngine& engine,
                            ShellCommandsModel& commands,
                            SessionViewModels& viewModels);
  // Centres the window on its screen's available area.
  static void centre(QWindow& window);
};

}  // namespace orvanta
