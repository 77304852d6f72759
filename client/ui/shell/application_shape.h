#pragma once

#include <functional>

#include "client/ui/shell/shell_commands.h"

namespace orvanta {

// What an application shape sets up before any window of its own exists. Each step is a seam the
// composition root fills; an empty one is skipped.
struct ShapeSetUp {
  // The privacy curtain's windows over every display, following the remote-control model.
  std::function<void()> setUpPrivacyCurtain;
  // Headless only: the border around the shared display while streaming.
  std::function<void()> startScreenBorder;
  // Gives the whiteboard loop its overlay window (only when that loop is the whiteboard controller).
  std::function<void()> setUpWhiteboardOverlay;
  // Whether the main window exists yet, and sizing it to width x height keeping its top edge.
  std::function<bool()> mainWindowExists;
  std::function<void(double width, double height)> sizeMainWindow;
  // Headless only: whether the main window is built by hand, and starting to build it with the application
  // model's visibility.
  std::function<bool()> usesManualMainWindow;
  std::function<void()> startManualMainWindow;
  // The client runs as the copy the unattended agent starts.
  bool usedInTarsel = false;
};

// Runs a shape's creation steps in their fixed order: curtain, (headless) border, whiteboard overlay, main
// window size, (headless, own copy, manual window) the manual main window. Main thread, once per run.
class ApplicationShape final {
 public:
  static constexpr double kMainWindowWidth = 400;
  static constexpr double kMainWindowHeight = 300;

  static void create(AppShape shape, const ShapeSetUp& steps);
};

}  // namespace orvanta
