#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/foundation/window_utility.h"

namespace orvanta {

// The open request windows (borderless windows, each showing one pending question above the main window),
// oldest first. The list is changed and read under one lock, from any thread. A request window is centred on
// the main window when created and is put back directly above it whenever the program is activated or
// deactivated or the main window comes back from being minimised.
class RequestWindows final {
 public:
  static constexpr const char* kLogComponent = "WindowFactory";

  explicit RequestWindows(WindowUtility& utility);

  // Registers a freshly made window of `size` under `id`, centred on the main window when there is one.
  void add(const std::string& id, WindowId window, SizeF size);
  // Unregisters every entry of `id` and returns the window it held (for the caller to close).
  std::optional<WindowId> remove(const std::string& id);
  bool hasOpenWindows() const;
  std::optional<WindowId> newest() const;

  // Normal level, directly above the main window, key and in front. Logs "WINDOW(<n>) -> .normal" and,
  // with a main window, "Order WINDOW(<n>) above MAIN WINDOW(<m>)" (window numbers are the ids; -1 for none).
  void orderAboveMainWindow(std::optional<WindowId> window);
  // Every open request window (on activation, deactivation, the main window coming back).
  void orderAllAboveMainWindow();

  // Where a window of `size` goes to be centred on `main` (bottom-left origins).
  static PointF centredOn(const RectF& main, SizeF size);

  WindowUtility& utility() const { return utility_; }

 private:
  struct Entry {
    std::string id;
    WindowId window;
  };
  WindowUtility& utility_;
  mutable std::mutex mutex_;
  std::vector<Entry> open_;
};

}  // namespace orvanta
