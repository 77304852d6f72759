#include "client/ui/filetransfer/file_transfer_attention.h"

#include <utility>

#include "client/ui/foundation/file_transfer_window_controller.h"
#include "client/ui/foundation/window_utility.h"

namespace orvanta {

FileTransferAttention::FileTransferAttention(Dependencies dependencies) : deps_(std::move(dependencies)) {}

FileTransferAttention::Dependencies FileTransferAttention::overWindowLayer(
    WindowUtility& utility,
    std::weak_ptr<FileTransferWindowController> fileTransferWindow,
    std::function<bool(WindowId)> isVisible) {
  Dependencies deps;
  WindowSystem& windows = utility.windowSystem();
  deps.applicationActive = [&windows] { return windows.isActive(); };
  deps.fileTransferWindow = [fileTransferWindow, isVisible]() -> std::optional<WindowId> {
    auto controller = fileTransferWindow.lock();
    auto window = controller ? controller->window() : std::nullopt;
    if (window && isVisible && isVisible(*window))
      return window;
    return std::nullopt;
  };
  deps.mainWindow = [&utility] { return utility.mainWindow(); };
  deps.isVisible = std::move(isVisible);
  deps.isMiniaturized = [&windows](WindowId window) { return windows.isMiniaturized(window); };
  deps.bringToFront = [&utility](WindowId window) { utility.bringWindowToFront(window); };
  deps.setVisible = [&windows](WindowId window, bool visible) { windows.setVisible(window, visible); };
  return deps;
}

void FileTransferAttention::draw() {
  if (deps_.applicationActive && !deps_.applicationActive()) {
    if (deps_.notifications && deps_.localized)
      deps_.notifications->add(deps_.localized("FilesReceivedTitle"),
                               deps_.localized("FilesReceivedMessage"));
    if (deps_.requestUserAttention)
      deps_.requestUserAttention();
  }
  if (deps_.fileTransferWindow) {
    if (auto window = deps_.fileTransferWindow()) {
      deps_.bringToFront(*window);
      return;
    }
  }
  auto main = deps_.mainWindow ? deps_.mainWindow() : std::nullopt;
  if (!main)
    return;
  auto application = deps_.applicationModel ? deps_.applicationModel() : std::nullopt;
  if (!application || application->uiState != ApplicationModel::UIState::visibile)
    return;
  const bool visible = deps_.isVisible && deps_.isVisible(*main);
  if (!visible || (deps_.isMiniaturized && deps_.isMiniaturized(*main))) {
    deps_.bringToFront(*main);
    deps_.setVisible(*main, true);
  }
}

}  // namespace orvanta
