#pragma once

#include <QRasterWindow>

#include <memory>
#include <optional>

#include "client/framework/observe/cancellable.h"
#include "client/framework/services/services.h"
#include "client/media/events/streaming_model.h"

namespace orvanta {

// The red frame itself: a window over one display that shows only a 3-point ring with rounded corners (the
// rest is cut away by its shape, so no compositor is needed), stays above everything, bypasses the window
// manager (so it also shows over full-screen windows and in the login screen) and takes neither focus nor
// pointer input.
class ScreenBorderWindow final : public QRasterWindow {
 public:
  ScreenBorderWindow();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// Holds the one frame around the shared display while the stream is active; managers that show the same frame
// share its window, so the process has one window per frame however many managers follow the stream. Two
// drivers: a streaming view model calls showBorder / hideBorder on every streaming model; the headless shape
// calls startObserving once and the manager follows the streaming model by itself. Lets go of its frame when it
// goes (the window goes with its last holder). Main thread.
class ScreenBorderFrameManager final {
 public:
  static constexpr const char* kLogComponent = "ScreenBorderFrameManager";

  ScreenBorderFrameManager() = default;
  ~ScreenBorderFrameManager();
  ScreenBorderFrameManager(const ScreenBorderFrameManager&) = delete;
  ScreenBorderFrameManager& operator=(const ScreenBorderFrameManager&) = delete;

  // Applies the current streaming model, then every published one (delivered on the main thread).
  void startObserving(std::shared_ptr<Services> services);
  // Shows the frame over the shared display, or hides it, by the rule; logs each showing.
  void update(const std::optional<StreamingModel>& model, const std::shared_ptr<Services>& services);
  // Shows the frame over `frame` (in X screen pixels) in place of any other: the window another manager shows
  // there, else a new one.
  void showBorder(const StreamingDisplay::Rect& frame);
  void hideBorder();

  // The frame now shown, or null.
  ScreenBorderWindow* panel() const { return panel_.get(); }

 private:
  std::shared_ptr<ScreenBorderWindow> panel_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  CancellableSet cancellables_;
};

}  // namespace orvanta
