#include "client/ui/shell/qt/application_shell.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQuickWindow>

#include <utility>

#include "client/framework/qt/qt_main_queue.h"
#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/session/qt/default_notification_center.h"
#include "client/ui/shell/qt/main_window_shell.h"

// The views' modules are static: the program that links the shell gets them through here.
Q_IMPORT_QML_PLUGIN(Orvanta_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_SessionPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_StatusBarPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FileTransferPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_ScreenSelectionPlugin)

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

  MainQueue& mainQueue = options.mainQueue ? *options.mainQueue : QtMainQueue::shared();
  utility_ = std::make_unique<WindowUtility>(WindowUtility::Dependencies{
      .windows = windows_,
      .mainQueue = mainQueue,
      .appName = [] { return std::optional<std::string>(OVTheme::shared().appName().toStdString()); },
      .newestRequestWindow = [this]() -> std::optional<WindowId> {
        return requestWindows_ ? requestWindows_->requestWindows().newest() : std::nullopt;
      },
  });
  if (options.services)
    requestWindows_ = std::make_unique<RequestDialogWindows>(
        options.services, windows_, *utility_, engine_,
        [](const std::string& key) { return qtTrId(key.c_str()).toStdString(); });
  sizer_ = std::make_unique<WindowSizer>(*utility_);
  viewModels_ = std::make_unique<SessionViewModels>(SessionViewModels::Dependencies{
      .services = std::move(options.services),
      .mainQueue = mainQueue,
      .applyWindow =
          [this](const WindowSizeOption& size, bool resizable) {
            // The resizing first, then the size, as the screen asks for them.
            WindowSizeOption::onAppearResizable(resizable, *sizer_);
            size.onAppear(*sizer_);
          },
  });
}

ApplicationShell::~ApplicationShell() {
  // The About windows use the engine: they go first.
  about_.reset();
  requestWindows_.reset();
  // Views still in the engine's windows hold view models made here; the window is the caller's.
}

void ApplicationShell::attachMainWindow(QQuickWindow& window) {
  windows_.registerWindow(&window);
  MainWindowShell::attach(window, engine_, *commands_, *viewModels_);
  // Views that keep a height of their own (the home pane's collapsed log) settle it once the window shows.
  QObject::connect(&window, &QWindow::visibleChanged, &window, [](bool visible) {
    if (visible)
      DefaultNotificationCenter::shared().post(QStringLiteral("MainWindowDidPresent"));
  });
}

}  // namespace orvanta
