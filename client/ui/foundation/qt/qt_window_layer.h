#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/ui/foundation/file_transfer_window_controller.h"
#include "client/ui/foundation/main_window_controller.h"
#include "client/ui/foundation/qt/qt_request_window_host.h"
#include "client/ui/foundation/qt/qt_window_host.h"
#include "client/ui/foundation/qt/qt_window_system.h"
#include "client/ui/foundation/qt/qt_window_title_updater.h"
#include "client/ui/foundation/request_windows.h"
#include "client/ui/foundation/window_sizer.h"
#include "client/ui/foundation/window_utility.h"

class QQmlEngine;

namespace orvanta {

class OVTheme;

// The program's window layer in one piece: the window system over Qt, the main queue, the main-window and
// request-window helpers, the hosts of hand-made and request windows, the main-window and file-transfer
// controllers and the title updater. Made once on the main thread after the application object, before the
// first window; what the loops tell it (interface state, client state) is handed in through `Options`.
class QtWindowLayer final {
 public:
  struct Options {
    QQmlEngine& engine;
    OVTheme& theme;
    MainQueue& mainQueue;
    // The headless shape (launch option hideUI): the main window is built by hand.
    bool usesManualMainWindow = false;
    std::function<std::optional<ClientStateCase>()> clientState{};
    std::function<bool()> onlyFileTransfer{};
    std::function<bool(WindowId)> mainWindowShouldClose{};
    std::function<void(WindowId)> didPresent{};
    // The file-transfer window's title (the text of "ButtonShowDownloads").
    std::string fileTransferTitle{};
  };

  explicit QtWindowLayer(Options options);

  QtWindowSystem& windows() { return windows_; }
  WindowUtility& utility() { return utility_; }
  RequestWindows& requestWindows() { return requestWindows_; }
  WindowSizer& sizer() { return sizer_; }
  QtWindowHost& host() { return host_; }
  QtRequestWindowHost& requestHost() { return requestHost_; }
  MainWindowController& mainWindowController() { return *mainWindowController_; }
  FileTransferWindowController& fileTransferWindow() { return *fileTransferWindow_; }

 private:
  QtWindowSystem windows_;
  WindowUtility utility_;
  RequestWindows requestWindows_;
  WindowSizer sizer_;
  QtWindowHost host_;
  QtRequestWindowHost requestHost_;
  std::shared_ptr<MainWindowController> mainWindowController_;
  std::shared_ptr<FileTransferWindowController> fileTransferWindow_;
  QtWindowTitleUpdater titleUpdater_;
};

}  // namespace orvanta
