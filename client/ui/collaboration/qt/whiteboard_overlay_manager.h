#pragma once

#include <memory>
#include <optional>

#include "client/collaboration/annotation_colors.h"
#include "client/collaboration/whiteboard_canvas.h"
#include "client/collaboration/whiteboard_overlay_managing.h"
#include "client/ui/collaboration/qt/annotation_overlay_window.h"

namespace orvanta {

// The whiteboard's overlay window and its canvas. Main thread only.
class WhiteboardOverlayManager final : public WhiteboardOverlayManaging {
 public:
  static constexpr const char* kLogComponent = "Whiteboard Overlay";

  explicit WhiteboardOverlayManager(const AnnotationPalette& palette) : canvas_(palette) {}

  void showOverlay(const std::optional<StreamingDisplay>& display) override;
  void drawShape(const WhiteboardShapeMessage& shape) override;
  void removeShape(const std::string& id) override;
  void clearShapes() override;
  void hideOverlay() override;
  void closeOverlay() override;

  AnnotationOverlayWindow* window() const { return window_.get(); }
  const WhiteboardCanvas& canvas() const { return canvas_; }

 private:
  void createWindowIfNeeded();
  void bringForward();
  void paint(QPainter& painter) const;

  std::unique_ptr<AnnotationOverlayWindow> window_;
  WhiteboardCanvas canvas_;
  std::optional<StreamingDisplay> currentDisplay_;
};

}  // namespace orvanta
