#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/main_queue.h"
#include "client/collaboration/laser_pointer_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/media/events/streaming_display.h"
#include "client/ui/collaboration/laser_dot.h"
#include "client/ui/collaboration/qt/annotation_overlay_window.h"

namespace orvanta {

// The laser pointer's window over the shared display and its dot. The window opens with the first move or
// click while annotation names a display the streaming loop knows, and closes when annotation stops or the
// shared display changes. Positions come with the origin at the display's bottom-left corner. Every
// operation queues its work to the main queue; pointer moves are coalesced there (a move that comes while an
// earlier one still waits replaces it), so a technician sending moves faster than frames are drawn cannot
// fill the main queue.
class TheLaserPointerService final : public ServiceBase, public LaserPointerService {
 public:
  struct Dependencies {
    // The registry's when null.
    std::shared_ptr<DataModelService> dataModel;
    MainQueue& mainQueue;
    // Seconds on a steady clock, for the dot's glides and pulses; a clock started with the service when empty.
    std::function<double()> clock = {};
  };

  explicit TheLaserPointerService(Dependencies dependencies);
  ~TheLaserPointerService() override;

  void movePointer(double x, double y) override;
  void pulsePointer(double x, double y) override;
  void hidePointer() override;
  void closePointer() override;

  // Main thread.
  AnnotationOverlayWindow* window() const { return window_.get(); }
  const LaserDot* dot() const { return dot_ ? &*dot_ : nullptr; }
  double now() const;

 private:
  void onMain(std::function<void(TheLaserPointerService&)> work);
  bool showPointerWindow();
  LaserDot::Point topLeft(double x, double y) const;
  void paint(QPainter& painter);
  void tick();

  Dependencies deps_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The newest move not yet applied, and whether a task to apply it waits on the main queue.
  std::mutex moveLock_;
  std::optional<std::pair<double, double>> pendingMove_;  // guarded by moveLock_
  bool moveQueued_ = false;                               // guarded by moveLock_
  // Main thread only.
  std::unique_ptr<AnnotationOverlayWindow> window_;
  std::optional<StreamingDisplay> display_;
  std::optional<LaserDot> dot_;
  std::unique_ptr<QTimer> frameTimer_;
  QElapsedTimer clock_;
};

}  // namespace orvanta
