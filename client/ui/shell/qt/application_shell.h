#pragma once

#include <QQmlEngine>

#include <functional>
#include <memory>

#include "client/ui/shell/qt/about_window.h"
#include "client/ui/shell/qt/shell_commands_model.h"
#include "client/ui/shell/shell_commands.h"

class QQuickWindow;

namespace orvanta {

// What a shape shows of its own for the whole run: the engine of its views, the commands (About, the manual
// update check outside the agent, Quit) and the About window; in the windowed shape also the main window's
// content. Labels come from the application's translator (qtTrId). Main thread; lives as long as the
// application object.
class ApplicationShell final {
 public:
  struct Options {
    AppShape shape = AppShape::windowed;
    bool usedInTarsel = false;
    // The application delegate's requestQuit.
    std::function<void()> quit;
    // Starts a manual update check (outside the agent only).
    std::function<void()> checkForUpdates;
  };

  explicit ApplicationShell(Options options);
  ~ApplicationShell();

  // Windowed shape: completes the main window (content, minimum size, centred).
  void attachMainWindow(QQuickWindow& window);

  AppShape shape() const { return shape_; }
  QQmlEngine& engine() { return engine_; }
  ShellCommandsModel& commands() { return *commands_; }
  AboutWindowFactory& about() { return *about_; }

 private:
  AppShape shape_;
  QQmlEngine engine_;
  std::unique_ptr<ShellCommandsModel> commands_;
  std::unique_ptr<AboutWindowFactory> about_;
};

}  // namespace orvanta
