#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/framework/models/application_model.h"
#include "client/ui/dialogs/user_notification_center.h"
#include "client/ui/foundation/window_system.h"

namespace orvanta {

class WindowUtility;
class FileTransferWindowController;

// How the transfer panel draws the user's attention when new files appear: a desktop notice and the window
// manager's urgency hint while the program is in the background, then the file-transfer window brought
// forward when it is open, else the main window shown and raised when the program shows its windows at all.
// Main thread.
class FileTransferAttention final {
 public:
  struct Dependencies {
    std::function<bool()> applicationActive;
    // Marks the program's windows as wanting attention (the window manager's urgency hint).
    std::function<void()> requestUserAttention;
    std::shared_ptr<UserNotificationCenter> notifications;
    std::function<std::string(std::string_view key)> localized;
    // The separate file-transfer window, when it is open and visible.
    std::function<std::optional<WindowId>()> fileTransferWindow;
    std::function<std::optional<WindowId>()> mainWindow;
    std::function<bool(WindowId)> isVisible;
    std::function<bool(WindowId)> isMiniaturized;
    std::function<void(WindowId)> bringToFront;
    std::function<void(WindowId, bool)> setVisible;
    std::function<std::optional<ApplicationModel>()> applicationModel;
  };

  // The steps over the window layer; `isVisible` says whether a window is shown, which the layer does not
  // track itself.
  static Dependencies overWindowLayer(WindowUtility& utility,
                                      std::weak_ptr<FileTransferWindowController> fileTransferWindow,
                                      std::function<bool(WindowId)> isVisible);

  explicit FileTransferAttention(Dependencies dependencies);

  void draw();

 private:
  Dependencies deps_;
};

}  // namespace orvanta
