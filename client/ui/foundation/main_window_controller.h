#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/framework/models/application_model.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/observe/publisher.h"
#include "client/ui/foundation/client_state_case.h"
#include "client/ui/foundation/window_host.h"
#include "client/ui/foundation/window_sizer.h"
#include "client/ui/foundation/window_utility.h"

namespace orvanta {

// Turns the application loop's interface state into what the user sees. In the windowed shape it only moves
// the program between foreground and background; in the headless shape (launch option hideUI) it builds the
// main window by hand when the interface is shown and destroys it when it is hidden. Main thread; created
// with `create` (delayed steps hold it weakly).
class MainWindowController final : public std::enable_shared_from_this<MainWindowController> {
 public:
  static constexpr const char* kLogComponent = "MainWindowController";
  // Sent after the manual window was shown, and once more 0.1 s later (the session window's divider listens).
  static constexpr const char* kDidPresentNotification = "MainWindowDidPresent";
  static constexpr std::chrono::milliseconds kManualWindowShowDelay{500};
  static constexpr std::chrono::milliseconds kRefreshDelay{100};
  static constexpr SizeF kDefaultSize{400, 300};
  static constexpr SizeF kConnectedSize{600, 450};

  struct Dependencies {
    WindowUtility& utility;
    WindowSizer& sizer;
    WindowHost& host;
    bool usesManualMainWindow = false;
    // The client loop's state; none while that model cannot be read.
    std::function<std::optional<ClientStateCase>()> clientState;
    // The session window shows only the file-transfer panel.
    std::function<bool()> onlyFileTransfer;
    // The application's close rule for the main window's close button.
    std::function<bool(WindowId)> mainWindowShouldClose;
    // "MainWindowDidPresent" with the window.
    std::function<void(WindowId)> didPresent;
    // The login-window run: the window may show before anyone logs in (recorded only on this desktop).
    bool loginWindowRun = false;
  };

  static std::shared_ptr<MainWindowController> create(Dependencies dependencies);

  // Reads the current state, then follows the application model's stream (delivered on the loop's thread;
  // each value is handed to the main queue). Without a stream it logs and acts only on applyUIState calls.
  void start(std::optional<ApplicationModel> current, std::optional<Publisher<ApplicationModel>> stream);
  void applyUIState(ApplicationModel::UIState state);

  SizeF preferredWindowSize() const;
  bool isSessionConnected() const;
  std::optional<WindowId> mainWindow() const { return mainWindow_; }
  ApplicationModel::UIState lastUIState() const { return lastUIState_; }

  explicit MainWindowController(Dependencies dependencies);

 private:
  void tearDownManualWindow();
  void createManualWindow();
  void presentManualWindow();
  void showManualWindow();
  void refreshManualWindowSize();
  void applyPreferredSize(WindowId window);

  Dependencies deps_;
  std::optional<WindowId> mainWindow_;
  ApplicationModel::UIState lastUIState_ = ApplicationModel::UIState::hidden;
  CancellableSet subscriptions_;
};

}  // namespace orvanta
