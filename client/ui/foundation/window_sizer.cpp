#include "client/ui/foundation/window_sizer.h"

#include <algorithm>

#include <fmt/format.h>

#include "client/logging/logging.h"

namespace orvanta {

WindowSizer::WindowSizer(WindowUtility& utility) : utility_(utility) {}

void WindowSizer::setWindowSize(double width, double height, bool animate) {
  utility_.mainQueue().post([this, width, height, animate] { applyWindowSize(width, height, animate); });
}

void WindowSizer::setWindowResizable(bool resizable) {
  utility_.mainQueue().post([this, resizable] { applyWindowResizable(resizable); });
}

void WindowSizer::applyWindowSize(double width, double height, bool animate) {
  if (auto window = utility_.mainWindow())
    setFrameSize(*window, animate, width, height);
}

void WindowSizer::applyWindowResizable(bool resizable) {
  if (auto window = utility_.mainWindow())
    setResizable(resizable, *window);
}

double WindowSizer::defaultHeightFor(std::optional<double> visibleScreenHeight) {
  if (!visibleScreenHeight)
    return kMinDefaultHeight;
  const double h = *visibleScreenHeight * 0.9;
  return std::min(std::max(h, kMinDefaultHeight), kMaxDefaultHeight);
}

double WindowSizer::defaultWindowHeight() const {
  const auto screen = utility_.windowSystem().visibleScreenFrame(utility_.mainWindow());
  return defaultHeightFor(screen ? std::optional<double>(screen->height) : std::nullopt);
}

RectF WindowSizer::frameKeepingTopEdge(const RectF& current, double width, double height) {
  return {current.x, current.y + current.height - height, width, height};
}

void WindowSizer::setFrameSize(WindowId window, bool animate, double width, double height) {
  const RectF frame = frameKeepingTopEdge(utility_.windowSystem().frame(window), width, height);
  Logging::shared().logger().trace(
      kLogComponent, fmt::format("set window frame size: ({}, {}) at origin: ({}, {})", frame.width,
                                 frame.height, frame.x, frame.y));
  utility_.windowSystem().setFrame(window, frame, animate);
}

void WindowSizer::setResizable(bool resizable, WindowId window) {
  Logging::shared().logger().trace(kLogComponent,
                                   std::string("set window resizing: ") + (resizable ? "true" : "false"));
  WindowSystem& windows = utility_.windowSystem();
  std::uint64_t mask = windows.styleMask(window) & ~WindowSystem::kStyleResizable;
  if (resizable)
    mask |= WindowSystem::kStyleResizable;
  windows.setStyleMask(window, mask);
}

}  // namespace orvanta
