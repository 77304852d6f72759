#include "recorder/accessibility/screen_layout.h"

#include <algorithm>

namespace kestrix {

ScreenLayout::ScreenLayout(std::shared_ptr<platform::DisplayList> displays)
    : displays_(std::move(displays)) {}

std::vector<Screen> ScreenLayout::screens() const {
  if (!displays_)
    return {};
  return screensFromDisplays(displays_->displays());
}

std::vector<Screen> ScreenLayout::screensFromDisplays(const std::vector<platform::DisplayInfo>& displays) {
  std::vector<Screen> screens;
  if (displays.empty())
    return screens;
  auto ordered = displays;
  platform::orderPrimaryFirst(ordered);
  const auto& primary = ordered.front().frame;
  double primaryBottom = static_cast<double>(primary.y) + primary.height;
  for (const auto& display : ordered) {
    Screen screen;
    screen.displayID = display.id;
    screen.frame.x = static_cast<double>(display.frame.x) - primary.x;
    screen.frame.y = primaryBottom - (static_cast<double>(display.frame.y) + display.frame.height);
    screen.frame.width = display.frame.width;
    screen.frame.height = display.frame.height;
    screens.push_back(screen);
  }
  return screens;
}

ScreenPoint ScreenLayout::flippedScreenPoint(double x, double y) const {
  return flippedScreenPoint(screens(), x, y);
}

ScreenRect ScreenLayout::accessibilityRect(const ScreenRect& windowSystemRect) const {
  return accessibilityRect(screens(), windowSystemRect);
}

ScreenPoint ScreenLayout::flippedScreenPoint(const std::vector<Screen>& screens, double x, double y) {
  bool onSomeScreen = std::any_of(screens.begin(), screens.end(),
                                  [&](const Screen& screen) { return screen.frame.contains(x, y); });
  if (!onSomeScreen)
    return {0, 0};
  double primaryHeight = screens.front().frame.height;
  return {x, primaryHeight - y - 1};
}

ScreenRect ScreenLayout::accessibilityRect(const std::vector<Screen>& screens, const ScreenRect& rect) {
  double top = screens.empty() ? rect.maxY() : screens.front().frame.height;
  return {rect.x, top - rect.maxY(), rect.width, rect.height};
}

}  // namespace kestrix
