#pragma once

#include <QImage>
#include <QRasterWindow>

#include <functional>

namespace orvanta {

// The one window both annotations draw in, laid over the shared display: frameless, outside the window
// manager's control, above other windows, never focused, and transparent for the pointer (an empty input
// shape), so every click reaches the windows below. It has an alpha channel, and its visible shape is cut to
// what is drawn, so without a compositing manager only the drawing covers the screen. Main thread.
//
// The privacy curtain's windows stay above the overlays: a top-level window whose property
// `kAboveOverlaysProperty` is true is raised again after an overlay is raised or shown, so an annotation never
// shows on a curtain (nor above it in the stacking order, where the person at the computer could see it).
class AnnotationOverlayWindow final : public QRasterWindow {
 public:
  using Painter = std::function<void(QPainter&)>;
  static constexpr const char* kAboveOverlaysProperty = "orvantaAboveOverlays";

  explicit AnnotationOverlayWindow(Painter painter);

  // Places the window exactly on the display's frame (X screen pixels).
  void placeOn(const QRect& frame);
  // Draws the content again and recuts the visible shape.
  void refresh();
  // Raises the overlay above other windows but below the windows that stay above overlays.
  void raiseBelowCurtains();
  // Raises every shown window that stays above overlays.
  static void raiseCurtains();
  // What the window last drew (for tests and diagnostics).
  const QImage& content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Owners raise a window right after showing it: the curtains go back on top once that is done.
  void showEvent(QShowEvent* event) override;

 private:
  Painter painter_;
  QImage content_;
};

}  // namespace orvanta
