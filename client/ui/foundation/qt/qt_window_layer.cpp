#include "client/ui/foundation/qt/qt_window_layer.h"

#include "client/ui/foundation/qt/ov_theme.h"

namespace orvanta {

QtWindowLayer::QtWindowLayer(Options options)
    : utility_(
          {windows_, options.mainQueue,
           [&theme = options.theme] { return std::optional<std::string>(theme.appName().toStdString()); },
           [this] { return requestWindows_.newest(); }}),
      requestWindows_(utility_),
      sizer_(utility_),
      host_(windows_, options.engine),
      requestHost_(
          windows_,
          options.engine,
          [this] { return utility_.mainWindow(); },
          [this](WindowId window) { requestWindows_.orderAboveMainWindow(window); }),
      mainWindowController_(MainWindowController::create({
          .utility = utility_,
          .sizer = sizer_,
          .host = host_,
          .usesManualMainWindow = options.usesManualMainWindow,
          .clientState = std::move(options.clientState),
          .onlyFileTransfer = std::move(options.onlyFileTransfer),
          .mainWindowShouldClose = std::move(options.mainWindowShouldClose),
          .didPresent = std::move(options.didPresent),
      })),
      fileTransferWindow_(FileTransferWindowController::create({utility_, host_, options.fileTransferTitle})),
      titleUpdater_(windows_, options.theme) {}

}  // namespace orvanta
