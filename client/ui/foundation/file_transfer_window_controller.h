#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/framework/observe/cancellable.h"
#include "client/framework/observe/publisher.h"
#include "client/ui/foundation/client_state_case.h"
#include "client/ui/foundation/window_host.h"
#include "client/ui/foundation/window_utility.h"

namespace orvanta {

// The small separate window that shows only the running session's file-transfer panel (the agent's menu asks
// for it). Fixed at 480 x 360, titled so that it is never taken for the main window, and closed when the
// client session ends. Main thread; created with `create` (delayed steps hold it weakly).
class FileTransferWindowController final : public std::enable_shared_from_this<FileTransferWindowController> {
 public:
  static constexpr const char* kLogComponent = "FileTransferWindowController";
  static constexpr SizeF kSize{480, 360};

  struct Dependencies {
    WindowUtility& utility;
    WindowHost& host;
    // The window's title: the text of "ButtonShowDownloads".
    std::string title;
  };

  static std::shared_ptr<FileTransferWindowController> create(Dependencies dependencies);

  // Follows the client loop's state (delivered on the loop's thread; each value is handed to the main queue).
  void follow(Publisher<ClientStateCase> clientStates);
  // A client state on the main thread: the window closes when the session ends.
  void handleClientState(ClientStateCase state);

  // Opens the window, or raises the one already open.
  void open();
  void close();
  std::optional<WindowId> window() const { return window_; }

  explicit FileTransferWindowController(Dependencies dependencies);

 private:
  void show();
  void showOnMainQueue();
  void bringToFront(WindowId window);

  Dependencies deps_;
  std::optional<WindowId> window_;
  CancellableSet subscriptions_;
};

}  // namespace orvanta
