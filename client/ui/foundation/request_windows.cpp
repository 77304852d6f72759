#include "client/ui/foundation/request_windows.h"

#include <algorithm>

#include "client/logging/logging.h"

namespace orvanta {

RequestWindows::RequestWindows(WindowUtility& utility) : utility_(utility) {}

PointF RequestWindows::centredOn(const RectF& main, SizeF size) {
  return {(main.width - size.width) * 0.5 + main.x, (main.height - size.height) * 0.5 + main.y};
}

void RequestWindows::add(const std::string& id, WindowId window, SizeF size) {
  if (auto main = utility_.mainWindow())
    utility_.windowSystem().setFrameOrigin(window, centredOn(utility_.windowSystem().frame(*main), size));
  std::lock_guard lock(mutex_);
  open_.push_back({id, window});
}

std::optional<WindowId> RequestWindows::remove(const std::string& id) {
  std::lock_guard lock(mutex_);
  std::optional<WindowId> window;
  for (const Entry& entry : open_) {
    if (entry.id == id)
      window = entry.window;
  }
  open_.erase(std::remove_if(open_.begin(), open_.end(), [&](const Entry& entry) { return entry.id == id; }),
              open_.end());
  return window;
}

bool RequestWindows::hasOpenWindows() const {
  std::lock_guard lock(mutex_);
  return !open_.empty();
}

std::optional<WindowId> RequestWindows::newest() const {
  std::lock_guard lock(mutex_);
  if (open_.empty())
    return std::nullopt;
  return open_.back().window;
}

void RequestWindows::orderAboveMainWindow(std::optional<WindowId> window) {
  const std::string n = window ? std::to_string(*window) : "-1";
  auto& logger = Logging::shared().logger();
  logger.info(kLogComponent, "WINDOW(" + n + ") -> .normal");
  WindowSystem& windows = utility_.windowSystem();
  if (auto main = utility_.mainWindow()) {
    if (window)
      windows.orderAbove(*window, *main);
    logger.info(kLogComponent, "Order WINDOW(" + n + ") above MAIN WINDOW(" + std::to_string(*main) + ")");
  }
  if (window)
    windows.makeKeyAndOrderFront(*window);
}

void RequestWindows::orderAllAboveMainWindow() {
  std::vector<WindowId> windows;
  {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : open_)
      windows.push_back(entry.window);
  }
  for (WindowId window : windows)
    orderAboveMainWindow(window);
}

}  // namespace orvanta
