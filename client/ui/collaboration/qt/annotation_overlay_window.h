#pragma once

#include <QImage>
#include <QRasterWindow>

#include <functional>

namespace orvanta {

// The one window both annotations draw in, laid over the shared display: frameless, outside the window
// manager's control, above other windows, never focused, and transparent for the pointer (an empty input
// shape), so every click reaches the windows below. It has an alpha channel, and its visible shape is cut to
// what is drawn, so without a compositing manager only the drawing covers the screen. Main thread.
class AnnotationOverlayWindow final : public QRasterWindow {
 public:
  using Painter = std::function<void(QPainter&)>;

  explicit AnnotationOverlayWindow(Painter painter);

  // Places the window exactly on the display's frame (X screen pixels).
  void placeOn(const QRect& frame);
  // Draws the content again and recuts the visible shape.
  void refresh();
  // What the window last drew (for tests and diagnostics).
  const QImage& content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Painter painter_;
  QImage content_;
};

}  // namespace orvanta
