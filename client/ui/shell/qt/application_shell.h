#pragma once

#include <QQmlEngine>

#include <functional>
#include <memory>

#include "base/main_queue.h"
#include "client/framework/models/application_model.h"
#include "client/framework/services/services.h"
#include "client/ui/dialogs/qt/request_windows_binding.h"
#include "client/ui/foundation/file_transfer_window_controller.h"
#include "client/ui/foundation/main_window_controller.h"
#include "client/ui/foundation/qt/qt_window_host.h"
#include "client/ui/foundation/qt/qt_window_system.h"
#include "client/ui/foundation/window_revealer.h"
#include "client/ui/foundation/window_sizer.h"
#include "client/ui/foundation/window_utility.h"
#include "client/ui/session/qt/session_view_models.h"
#include "client/ui/shell/qt/about_window.h"
#include "client/ui/shell/qt/shell_commands_model.h"
#include "client/ui/shell/shell_commands.h"

class QQuickWindow;

namespace orvanta {

class ApplicationViewModel;
class ManualMainWindowHost;

// What a shape shows of its own for the whole run: the engine of its views, the commands (About, the manual
// update check outside the agent, Quit) and the About window; in the windowed shape also the main window's
// content. It turns the application loop's interface state into windows (in the agent's copy through the
// application's view model; in a headless run of its own by following the loop's model), keeps the request
// windows and the separate file-transfer window, and hands the screen reader's state to the views. Labels
// come from the application's translator (qtTrId). Main thread; lives as long as the application object.
class ApplicationShell final {
 public:
  struct Options {
    AppShape shape = AppShape::windowed;
    bool usedInTarsel = false;
    // The application delegate's requestQuit.
    std::function<void()> quit;
    // Starts a manual update check (outside the agent only).
    std::function<void()> checkForUpdates;
    // The registry whose loops the main window's views follow; none: the views keep their start values.
    std::shared_ptr<Services> services;
    // The main queue of the views' timers and of the window requests; none: the Qt main queue.
    MainQueue* mainQueue = nullptr;
    // The application's close rule for the hand-made main window's close button; none: it may close.
    std::function<bool()> mainWindowShouldClose;
    // Told each activation policy the program takes, at start and whenever the agent hides or shows it.
    std::function<void(bool accessory)> activationPolicyChanged;
  };

  explicit ApplicationShell(Options options);
  ~ApplicationShell();

  // Windowed shape: completes the main window (content, minimum size, centred). The window's screens size it
  // and switch its resizing through the window layer, which finds it by its title (the application's name).
  void attachMainWindow(QQuickWindow& window);

  // Headless shape outside the agent: the main window is built by hand, with the windowed shape's content,
  // whenever the application loop's interface state turns visible, and destroyed when it turns hidden.
  // `shouldClose`, when given, replaces the options' close rule for the window's close button. Once per run.
  void startManualMainWindow(std::function<bool()> shouldClose = {});
  // The controller of the hand-made main window; null in the windowed shape.
  MainWindowController* manualMainWindow() const {
    return shape_ == AppShape::headless ? windowController_.get() : nullptr;
  }
  // Shows or hides the interface as the application loop asks: the windowed shape's main window is shown
  // or withdrawn with its task-bar entry, the headless shape's is built or destroyed.
  MainWindowController& mainWindowController() { return *windowController_; }

  // The program's task-bar presence: an accessory application's windows stay off the task bar.
  void setAccessoryPolicy(bool accessory);
  // Regular policy; the main window is shown and raised shortly after.
  void showAsRegularApp();
  // The separate file-transfer window of the running session: opened, or raised when it is open. Made on
  // first use; it closes by itself when the session ends.
  void openFileTransferWindow();
  // Null until the first openFileTransferWindow.
  FileTransferWindowController* fileTransferWindow() const { return fileTransferWindow_.get(); }
  // The agent's copy only: the application loop's model for the windows.
  ApplicationViewModel* applicationViewModel() const { return applicationViewModel_.get(); }

  AppShape shape() const { return shape_; }
  QQmlEngine& engine() { return engine_; }
  ShellCommandsModel& commands() { return *commands_; }
  AboutWindowFactory& about() { return *about_; }
  SessionViewModels& viewModels() { return *viewModels_; }

 private:
  AppShape shape_;
  QQmlEngine engine_;
  std::unique_ptr<ShellCommandsModel> commands_;
  std::unique_ptr<AboutWindowFactory> about_;
  QtWindowSystem windows_;
  std::unique_ptr<WindowUtility> utility_;
  std::unique_ptr<WindowSizer> sizer_;
  std::unique_ptr<WindowRevealer> revealer_;
  std::unique_ptr<SessionViewModels> viewModels_;
  // The non-modal questions of the notifications loop (permission requests and the like), each in a window of
  // its own with the dialogs' content.
  std::unique_ptr<RequestDialogWindows> requestWindows_;
  std::shared_ptr<Services> services_;
  MainQueue* mainQueue_ = nullptr;
  std::unique_ptr<ManualMainWindowHost> manualHost_;
  std::function<bool()> mainWindowShouldClose_;
  std::shared_ptr<MainWindowController> windowController_;
  bool followsApplicationModel_ = false;
  std::unique_ptr<ApplicationViewModel> applicationViewModel_;
  std::unique_ptr<QtWindowHost> fileTransferHost_;
  std::shared_ptr<FileTransferWindowController> fileTransferWindow_;
  // Ends the screen reader's reports to the views.
  std::shared_ptr<void> screenReaderObserver_;
};

}  // namespace orvanta
