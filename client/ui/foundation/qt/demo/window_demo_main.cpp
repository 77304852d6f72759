// orvanta_window_demo <sizer|requests|manual-main-window|file-transfer> [--screenshot <file.png>]
//                     [--high-contrast]
//
// Shows the window layer on the X server of $DISPLAY (an Xvfb in the tests) and prints the layer's log lines
// and the windows' frames (bottom-left origin, points) as they change. With --screenshot the whole screen is
// written to a PNG once the scenario has settled.
#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

#include "client/framework/qt/qt_main_queue.h"
#include "client/logging/applogger/logger_delegate.h"
#include "client/logging/logging.h"
#include "client/ui/foundation/file_transfer_window_controller.h"
#include "client/ui/foundation/main_window_controller.h"
#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/key_translator.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/foundation/qt/qt_request_window_host.h"
#include "client/ui/foundation/qt/qt_window_host.h"
#include "client/ui/foundation/qt/qt_window_layer.h"
#include "client/ui/foundation/qt/qt_window_system.h"
#include "client/ui/foundation/request_window_manager.h"
#include "client/ui/foundation/window_sizer.h"

Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)

namespace orvanta {
namespace {

// Prints the window layer's log lines as they are logged.
class PrintingOutput final : public LoggerOutputDelegate {
 public:
  LoggerVerbosity verbosity() const override { return LoggerVerbosity::trace; }
  void setVerbosity(LoggerVerbosity) override {}
  LoggingCadence cadence() const override { return LoggingCadence::immediate; }
  void callback(const LogEntry& entry) override {
    std::printf("log [%s] %s\n", entry.component.c_str(), entry.message.c_str());
    std::fflush(stdout);
  }
};

void printFrame(const char* what, WindowSystem& windows, WindowId window) {
  const RectF frame = windows.frame(window);
  std::printf("frame %s: origin (%g, %g) size %g x %g, style mask %llu\n", what, frame.x, frame.y,
              frame.width, frame.height, static_cast<unsigned long long>(windows.styleMask(window)));
  std::fflush(stdout);
}

// A main window as the windowed shape has it: titled with the application name, shown.
WindowId showMainWindow(QtWindowLayer& layer) {
  WindowHost::Blueprint blueprint;
  blueprint.title = OVTheme::shared().appName().toStdString();
  blueprint.size = {800, 600};
  blueprint.styleMask = WindowSystem::kStyleTitled | WindowSystem::kStyleClosable |
                        WindowSystem::kStyleMiniaturizable | WindowSystem::kStyleResizable;
  const WindowId window = layer.host().create(blueprint);
  layer.windows().makeKeyAndOrderFront(window);
  return window;
}

void after(int milliseconds, std::function<void()> step) {
  QTimer::singleShot(milliseconds, qApp, std::move(step));
}

}  // namespace
}  // namespace orvanta

int main(int argc, char** argv) {
  using namespace orvanta;
  // An X server of its own has no GPU: Qt Quick draws in software unless told otherwise.
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
    qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication application(argc, argv);
  QStringList arguments = QCoreApplication::arguments().mid(1);
  const bool highContrast = arguments.removeAll(QStringLiteral("--high-contrast")) > 0;
  QString screenshot;
  if (const auto at = arguments.indexOf(QStringLiteral("--screenshot"));
      at >= 0 && at + 1 < arguments.size()) {
    screenshot = arguments[at + 1];
    arguments.remove(at, 2);
  }
  const QString scenario = arguments.value(0);
  if (arguments.size() != 1 ||
      !QStringList{"sizer", "requests", "manual-main-window", "file-transfer"}.contains(scenario)) {
    std::fprintf(stderr,
                 "usage: orvanta_window_demo <sizer|requests|manual-main-window|file-transfer> "
                 "[--screenshot <file.png>] [--high-contrast]\n");
    return 2;
  }
  QCoreApplication::installTranslator(KeyTranslator::makeLocalized(&application));
  Logging::shared().logger().addDelegate("demo", std::make_shared<PrintingOutput>());
  if (highContrast)
    OVTheme::shared().setHighContrast(true);

  QQmlEngine engine;
  setUpFoundationEngine(engine);
  QtWindowLayer* layerPointer = nullptr;
  QtWindowLayer layer({
      .engine = engine,
      .theme = OVTheme::shared(),
      .mainQueue = QtMainQueue::shared(),
      .usesManualMainWindow = scenario == "manual-main-window",
      .clientState = [] { return std::optional<ClientStateCase>(ClientStateCase::connected); },
      .onlyFileTransfer = [] { return false; },
      .mainWindowShouldClose = [](WindowId) { return true; },
      .didPresent =
          [&layerPointer](WindowId window) {
            std::printf("%s\n", MainWindowController::kDidPresentNotification);
            printFrame("manual main window", layerPointer->windows(), window);
          },
      .fileTransferTitle = qtTrId("ButtonShowDownloads").toStdString(),
  });
  layerPointer = &layer;
  QtWindowSystem& windows = layer.windows();
  std::unique_ptr<RequestWindowManager> manager;
  const bool fileTransfer = scenario == "file-transfer";
  const int settle = 1500;

  if (scenario == "sizer") {
    const WindowId main = showMainWindow(layer);
    printFrame("main window", windows, main);
    std::printf("default dialog height: %g\n", layer.sizer().defaultWindowHeight());
    layer.sizer().setWindowSize(500, 400, false);
    layer.sizer().setWindowResizable(false);
    after(300, [&windows, main] { printFrame("main window after 500 x 400, not resizable", windows, main); });
  } else if (scenario == "requests") {
    const WindowId main = showMainWindow(layer);
    printFrame("main window", windows, main);
    manager = std::make_unique<RequestWindowManager>(
        layer.requestWindows(), layer.requestHost(),
        [](const RequestAnswer& answer) {
          std::printf("answer %s: %s\n", answer.notificationId.c_str(), answer.result ? "yes" : "no");
        },
        [](const std::string& key) { return key; });
    layer.requestHost().setAnswerHandler(
        [&manager](const RequestAnswer& answer) { manager->answer(answer); });
    after(300, [&] {
      RequestNotification permission;
      permission.id = "REQUEST-1";
      permission.description = "Alex would like to control your screen";
      permission.notificationType = RequestNotification::NotificationType::kRequestRemoteControl;
      permission.dialog = RequestNotification::Dialog::kPermissionRequest;
      permission.requestor = "Alex";
      RequestNotification blocked;
      blocked.id = "REQUEST-2";
      blocked.description = "Some files were not sent: setup.exe";
      blocked.dialog = RequestNotification::Dialog::kBlockedFiles;
      manager->handleRequests({permission, blocked});
      // As on every activation change of the program.
      layer.requestWindows().orderAllAboveMainWindow();
      for (WindowId window : windows.windows())
        printFrame(windows.title(window).empty() ? "request window" : "main window", windows, window);
    });
  } else if (scenario == "manual-main-window") {
    layer.mainWindowController().applyUIState(ApplicationModel::UIState::visibile);
  } else {
    layer.fileTransferWindow().open();
    after(300, [&] {
      if (auto window = layer.fileTransferWindow().window())
        printFrame("file-transfer window", windows, *window);
    });
  }

  after(settle, [&] {
    if (!screenshot.isEmpty()) {
      QScreen* screen = QGuiApplication::primaryScreen();
      const bool saved = screen && screen->grabWindow(0).save(screenshot, "PNG");
      std::printf(saved ? "screenshot %s\n" : "screenshot %s failed\n", qPrintable(screenshot));
    }
    if (fileTransfer) {
      layer.fileTransferWindow().handleClientState(ClientStateCase::disconnected);
      std::printf("file-transfer window after disconnected: %s\n",
                  layer.fileTransferWindow().window() ? "open" : "closed");
    }
    std::fflush(stdout);
    QCoreApplication::quit();
  });
  const int result = QGuiApplication::exec();
  Logging::shared().logger().addDelegate("demo", nullptr);
  return result;
}
