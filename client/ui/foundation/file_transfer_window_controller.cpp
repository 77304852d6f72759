#include "client/ui/foundation/file_transfer_window_controller.h"

#include <utility>

#include "client/logging/logging.h"

namespace orvanta {

std::shared_ptr<FileTransferWindowController> FileTransferWindowController::create(
    Dependencies dependencies) {
  return std::make_shared<FileTransferWindowController>(std::move(dependencies));
}

FileTransferWindowController::FileTransferWindowController(Dependencies dependencies)
    : deps_(std::move(dependencies)) {}

void FileTransferWindowController::follow(Publisher<ClientStateCase> clientStates) {
  MainQueue& queue = deps_.utility.mainQueue();
  clientStates
      .sink([weak = weak_from_this(), &queue](const ClientStateCase& state) {
        queue.post([weak, state] {
          if (auto self = weak.lock())
            self->handleClientState(state);
        });
      })
      .store(subscriptions_);
}

void FileTransferWindowController::handleClientState(ClientStateCase state) {
  if (window_ && endsFileTransferWindow(state))
    close();
}

void FileTransferWindowController::open() {
  if (window_) {
    bringToFront(*window_);
    return;
  }
  close();
  show();
  showOnMainQueue();
}

void FileTransferWindowController::show() {
  WindowHost::Blueprint blueprint;
  blueprint.content = WindowHost::Content::kFileTransferPanel;
  blueprint.title = deps_.title;
  blueprint.size = kSize;
  blueprint.styleMask = WindowSystem::kStyleTitled | WindowSystem::kStyleClosable;
  blueprint.willClose = [weak = weak_from_this()] {
    if (auto self = weak.lock())
      self->close();
  };
  window_ = deps_.host.create(blueprint);
  Logging::shared().logger().info(kLogComponent, "Created file transfer window at size (480, 360)");
}

void FileTransferWindowController::showOnMainQueue() {
  deps_.utility.mainQueue().post([weak = weak_from_this()] {
    auto self = weak.lock();
    if (self && self->window_)
      self->bringToFront(*self->window_);
  });
}

void FileTransferWindowController::bringToFront(WindowId window) {
  WindowSystem& windows = deps_.utility.windowSystem();
  // In the background the window comes forward on its own; the program is not activated.
  if (windows.activationPolicy() == ActivationPolicy::kRegular)
    windows.activate();
  windows.makeKeyAndOrderFront(window);
}

void FileTransferWindowController::close() {
  if (!window_)
    return;
  const WindowId window = *window_;
  window_.reset();
  deps_.host.destroy(window);
}

}  // namespace orvanta
