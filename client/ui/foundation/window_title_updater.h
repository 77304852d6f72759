#pragma once

#include <optional>
#include <string>

#include "client/ui/foundation/window_system.h"

namespace orvanta {

// Keeps the main window's title equal to the theme's application name, so that the main window is still found
// by its title after branding renamed the program. Carried by the main window's root view. Main thread.
class WindowTitleUpdater final {
 public:
  explicit WindowTitleUpdater(WindowSystem& windows) : windows_(windows) {}

  // The view came on screen: remembers the name the window carries now.
  void onAppear(const std::optional<std::string>& appName) { lastAppName_ = appName.value_or(""); }

  // The theme's name changed: the window titled with the last name takes the new one. An empty or absent name
  // changes nothing.
  void onAppNameChange(const std::optional<std::string>& appName) {
    if (!appName || appName->empty())
      return;
    for (WindowId window : windows_.windows()) {
      if (windows_.title(window) == lastAppName_) {
        windows_.setTitle(window, *appName);
        break;
      }
    }
    lastAppName_ = *appName;
  }

  const std::string& lastAppName() const { return lastAppName_; }

 private:
  WindowSystem& windows_;
  std::string lastAppName_;
};

}  // namespace orvanta
