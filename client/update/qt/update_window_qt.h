#pragma once

#include <memory>

#include "base/executor.h"
#include "client/update/update_window.h"

class QRasterWindow;

namespace orvanta {

class UpdateWindowSurface;

// The update window on Qt: 450 x 200, frameless, centred on its screen, hidden rather than closed. Shows the
// screen's title and label. Lives on the Qt main thread.
class QtUpdateWindow final : public UpdateWindow {
 public:
  QtUpdateWindow();
  ~QtUpdateWindow() override;

  void setTitle(const std::string& title) override;
  bool hasContentView() const override { return true; }
  void setContent(AppUpdaterScreen screen) override;
  void orderFrontRegardless() override;
  void orderOut() override;
  void setDelegate(std::shared_ptr<UpdateWindowDelegate> delegate) override;

  // The native window, for tests.
  QRasterWindow& window();

 private:
  std::unique_ptr<UpdateWindowSurface> surface_;
};

// Runs tasks on the Qt main thread (the application object must exist).
Executor qtMainExecutor();

// Has the shared AppUpdater run on the Qt main thread with QtUpdateWindow; call before its first use.
void configureQtUpdater();

}  // namespace orvanta
