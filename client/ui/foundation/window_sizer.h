#pragma once

#include "client/ui/foundation/window_utility.h"

namespace orvanta {

// Sizing the main window: resizing it while keeping its top edge, its resizable bit, and the default
// height of dialog windows (90 % of the screen's visible height within 360...620).
class WindowSizer final {
 public:
  static constexpr const char* kLogComponent = "WindowSizer";
  static constexpr double kMinDefaultHeight = 360;
  static constexpr double kMaxDefaultHeight = 620;

  explicit WindowSizer(WindowUtility& utility);

  // From any thread: the change is made on the main queue; nothing without a main window.
  void setWindowSize(double width, double height, bool animate);
  void setWindowResizable(bool resizable);
  void applyWindowSize(double width, double height, bool animate);
  void applyWindowResizable(bool resizable);

  double defaultWindowHeight() const;
  // The same top edge, the new size (bottom-left origin: y moves by the height difference).
  void setFrameSize(WindowId window, bool animate, double width, double height);
  void setResizable(bool resizable, WindowId window);

  // The frame `setFrameSize` gives.
  static RectF frameKeepingTopEdge(const RectF& current, double width, double height);
  static double defaultHeightFor(std::optional<double> visibleScreenHeight);

 private:
  WindowUtility& utility_;
};

}  // namespace orvanta
