#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/expected.h"

// Terminal windows that run one of our scripts where the user can see it and type into it (sudo's password
// prompt). Windows are named by a number the host gives when it opens them.
namespace platform {

// The code of a window that did not open because the desktop refused us the right to drive the terminal. No
// Linux host produces it; callers keep their handling of it (the fake produces it).
inline constexpr int kTerminalAutomationDenied = 1;

// Every operation blocks until it is done and may be called from any thread.
class TerminalHost {
 public:
  virtual ~TerminalHost() = default;

  // Opens a new window titled `title` (the host's own title when empty) whose shell runs ./`scriptName` with
  // `folder` as its working folder. The window lives as long as the script runs. Gives the window's number,
  // or why it did not open.
  virtual orvanta::Expected<std::int64_t> open(const std::filesystem::path& folder,
                                               const std::string& scriptName,
                                               const std::string& title) = 0;
  // Brings the window to the front and activates it.
  virtual bool show(std::int64_t windowID) = 0;
  // Takes the window out of sight (iconifies it) without ending what it runs.
  virtual bool hide(std::int64_t windowID) = 0;
  // Closes the window the way a user would; what runs in it gets a hang-up.
  virtual bool close(std::int64_t windowID) = 0;
  // Closes the first window titled `title`; false when there is none.
  virtual bool closeByTitle(const std::string& title) = 0;
  // Whether the window is still there.
  virtual bool exists(std::int64_t windowID) = 0;
};

// Windows of a tmux server of our own, reached through `socketPath` (headless: nothing is shown; show and
// hide only check that the window is there). The server starts with the first window.
std::shared_ptr<TerminalHost> makeTmuxTerminalHost(std::filesystem::path socketPath);

// xterm windows on the X display of $DISPLAY.
std::shared_ptr<TerminalHost> makeXtermTerminalHost();

}  // namespace platform
