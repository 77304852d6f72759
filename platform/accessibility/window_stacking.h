#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/accessibility/ax_types.h"

namespace platform {

// One top-level window of the window system, as the stacking order lists it: its owner's process id (0 when
// unknown) and its frame in root-window coordinates.
struct StackedWindow {
  int32_t pid = 0;
  AXRect frame;
  bool operator==(const StackedWindow&) const = default;
};

// The mapped top-level windows, topmost first.
using WindowStacking = std::function<std::vector<StackedWindow>()>;

// The window system's stacking order (X11: the root window's children, top to bottom, with _NET_WM_PID of the
// window or of its client inside a window manager's frame). Empty when there is no display.
std::vector<StackedWindow> x11WindowsTopToBottom();

// An accessible window under consideration for a point, in root-window coordinates.
struct WindowCandidate {
  int32_t pid = 0;
  AXRect frame;
  bool active = false;
};

// The order in which to look for the element at (x, y) among accessible windows that contain the point:
// topmost first by the stacking order of the windows of their process that contain the point; among windows
// of one process (whose own order the accessibility tree does not tell), the active one first, then later
// ones first (newer windows open above older ones). Windows of processes the stacking order does not show
// come last, in the same order. Returns indexes into `candidates`.
std::vector<std::size_t> hitTestOrder(const std::vector<WindowCandidate>& candidates,
                                      const std::vector<StackedWindow>& stacking,
                                      double x,
                                      double y);

// Whether a rectangle contains a point (edges at the origin side included, the far ones not).
bool rectContains(const AXRect& rect, double x, double y);

}  // namespace platform
