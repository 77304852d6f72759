#pragma once

#include <optional>

namespace orvanta {

// The application as the chat views move it: whether it is in front, and bringing it and its chat tab
// forward or asking for the user's attention. Main thread.
class ChatApplicationShell {
 public:
  virtual ~ChatApplicationShell() = default;

  virtual bool isActive() const = 0;
  virtual bool isHidden() const = 0;
  // Absent when there is no main window.
  virtual std::optional<bool> isMainWindowMinimized() const = 0;

  virtual void activateIgnoringOtherApps() = 0;
  virtual void bringMainWindowToFront() = 0;
  // The "SwitchToChatTab" notice, which the session window's navigation answers by showing the chat tab.
  virtual void postSwitchToChatTab() = 0;
  // Sets the main window's urgency hint until the application is activated.
  virtual void requestUserAttention() = 0;
};

}  // namespace orvanta
