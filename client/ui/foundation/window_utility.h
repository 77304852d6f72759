#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/main_queue.h"
#include "client/ui/foundation/window_system.h"

namespace orvanta {

// Finding, raising and showing the main window, and moving the program between the foreground (regular)
// and the background (accessory, every window but panels hidden). The main window is the first of our
// windows whose title is the theme's application name. Main thread; delayed steps go through the main queue.
class WindowUtility final {
 public:
  static constexpr const char* kLogComponent = "WindowUtility";

  struct Dependencies {
    WindowSystem& windows;
    MainQueue& mainQueue;
    // The theme's application name (absent: no window is the main window).
    std::function<std::optional<std::string>()> appName;
    // The newest open request window, if any (read under the request windows' lock).
    std::function<std::optional<WindowId>()> newestRequestWindow;
  };

  explicit WindowUtility(Dependencies dependencies);

  std::optional<WindowId> mainWindow() const;
  void bringWindowToFront(WindowId window);
  void bringWindowWithTitleToFront(const std::string& title);
  // Under the regular policy only: the main window, then the newest request window above it.
  void bringMainWindowToFront();
  // Regular policy now; 0.1 s later the main window is shown and the program activated (and 0.1 s after
  // that the main window raised).
  void showAsRegularApp();
  // Accessory policy now; on the next turn of the main queue every window but panels is hidden.
  void hideAsAccessoryApp();
  // The last of these requests wins: the delayed steps of a show or hide (and of an activation) that another
  // show or hide followed do nothing, however late the busy main queue runs them.
  void activateApp();

  std::optional<std::string> appName() const { return deps_.appName ? deps_.appName() : std::nullopt; }
  WindowSystem& windowSystem() const { return deps_.windows; }
  MainQueue& mainQueue() const { return deps_.mainQueue; }

 private:
  // Whether a delayed step of the show or hide numbered `request` still stands.
  bool stillRequested(std::uint64_t request) const { return request == requests_; }

  Dependencies deps_;
  // Counts the show and hide requests.
  std::uint64_t requests_ = 0;
  // The delayed steps run only while this object lives: it may go before they come due.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvanta
