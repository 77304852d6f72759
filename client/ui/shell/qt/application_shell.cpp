#include "client/ui/shell/qt/application_shell.h"

#include <QtQml/qqmlextensionplugin.h>

#include <utility>

#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/shell/qt/main_window_shell.h"

// The views' modules are static: the program that links the shell gets them through here.
Q_IMPORT_QML_PLUGIN(Orvanta_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)

namespace orvanta {

ApplicationShell::ApplicationShell(Options options) : shape_(options.shape) {
  setUpFoundationEngine(engine_);
  about_ = std::make_unique<AboutWindowFactory>(engine_, qtTrId("AboutOrvanta"));
  ShellCommandsModel::Handlers handlers;
  handlers.about = [this] { about_->openOrFocusWindow(false); };
  handlers.checkForUpdates = std::move(options.checkForUpdates);
  handlers.quit = std::move(options.quit);
  commands_ = std::make_unique<ShellCommandsModel>();
  commands_->setUsedInTarsel(options.usedInTarsel);
  commands_->setHandlers(std::move(handlers));
}

ApplicationShell::~ApplicationShell() {
  // The About windows use the engine: they go first.
  about_.reset();
}

void ApplicationShell::attachMainWindow(QQuickWindow& window) {
  MainWindowShell::attach(window, engine_, *commands_);
}

}  // namespace orvanta
