#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "client/ui/foundation/window_system.h"

namespace orvanta {

// Builds and drops the windows made by hand: the manual main window of the headless shape and the
// file-transfer window. A new window is registered with the window system, centred on the screen and not
// shown. Main thread.
class WindowHost {
 public:
  enum class Content {
    kMainWindowRoot,     // the client view
    kFileTransferPanel,  // the file-transfer panel of the running session
  };
  struct Blueprint {
    Content content = Content::kMainWindowRoot;
    std::string title;
    SizeF size;  // of the content
    std::uint64_t styleMask = WindowSystem::kStyleTitled | WindowSystem::kStyleClosable;
    // The theme's brand colour behind the content; none: the toolkit's default.
    bool brandBackground = false;
    // Recorded only: this desktop has no login-window run.
    bool visibleWithoutLogin = false;
    // The close button: whether the window may close (none: it may).
    std::function<bool()> shouldClose;
    // After the window closed by its close button.
    std::function<void()> willClose;
  };

  virtual ~WindowHost() = default;
  virtual WindowId create(const Blueprint& blueprint) = 0;
  virtual void setContentMinSize(WindowId window, SizeF size) = 0;
  // Takes the window off screen and releases it with its content; it leaves the window system's list.
  virtual void destroy(WindowId window) = 0;
};

}  // namespace orvanta
