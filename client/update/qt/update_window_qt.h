#pragma once

#include <memory>

#include "base/executor.h"
#include "client/update/update_window.h"

class QQuickWindow;
class QQuickItem;

namespace orvanta {

class UpdateWindowSurface;

// The update window on Qt: 450 x 200, frameless, centred on its screen, hidden rather than closed, with a
// clear background. Its content is the Orvanta.Update view `AppUpdaterView`, made once and given each screen's
// texts and state; a pressed button runs the screen's action and choice. Lives on the Qt main thread.
class QtUpdateWindow final : public UpdateWindow {
 public:
  QtUpdateWindow();
  ~QtUpdateWindow() override;

  void setTitle(const std::string& title) override;
  // False when the view could not be made (the error is logged).
  bool hasContentView() const override;
  void setContent(AppUpdaterScreen screen) override;
  void orderFrontRegardless() override;
  void orderOut() override;
  void setDelegate(std::shared_ptr<UpdateWindowDelegate> delegate) override;

  // The native window and the view, for tests.
  QQuickWindow& window();
  QQuickItem* view();

 private:
  std::unique_ptr<UpdateWindowSurface> surface_;
};

// Runs tasks on the Qt main thread (the application object must exist).
Executor qtMainExecutor();

// Has the shared AppUpdater run on the Qt main thread with QtUpdateWindow; call before its first use.
void configureQtUpdater();

}  // namespace orvanta
