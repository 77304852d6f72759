#pragma once

#include <memory>
#include <optional>
#include <set>

#include "base/executor.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/services/services.h"
#include "client/media/remote_control/privacy_curtain_view_manager.h"

namespace orvanta {

class HotKey;
class HotKeysController;

// The application's privacy curtain: the view manager, kept following the remote-control model (curtain on or
// off, requestor) and the streaming model (one curtain per display), the Super+Escape hot key that asks the
// remote-control loop to end the curtain while it is off (while it is on, the curtain's own input grab takes
// that key), and the windows left out of screen captures. Lives as long as the application keeps it.
class PrivacyCurtainAttachment final {
 public:
  struct Options {
    // `createWindow` is required; `logTranscript` and `dismiss` are filled from the registry when empty.
    PrivacyCurtainViewManager::Links links;
    std::shared_ptr<platform::PhysicalInputGrab> grab;
    // Where the windows are driven (the main thread).
    Executor mainExecutor;
    // The hot-key registry; the process's shared one when null.
    std::shared_ptr<HotKeysController> hotKeys;
    bool excludeFromCaptures = true;
  };

  // Must be called on the main thread once the loops are set up (the streaming and remote-control models
  // need their publishers). Curtain windows exist from here on, hidden while the curtain is off.
  static std::shared_ptr<PrivacyCurtainAttachment> attach(const std::shared_ptr<Services>& services,
                                                          Options options);
  ~PrivacyCurtainAttachment();

  PrivacyCurtainAttachment(const PrivacyCurtainAttachment&) = delete;
  PrivacyCurtainAttachment& operator=(const PrivacyCurtainAttachment&) = delete;

  std::shared_ptr<PrivacyCurtainViewManager> manager() const { return manager_; }

 private:
  PrivacyCurtainAttachment() = default;
  // Hands a new curtain window to the media bridge, which leaves it out of a stream that already runs (the
  // stream's start reads the manager's list for the windows made before). Main thread.
  void excludeFromStream(uint32_t windowID);

  std::shared_ptr<PrivacyCurtainViewManager> manager_;
  std::unique_ptr<HotKey> hotKey_;
  std::weak_ptr<Services> services_;
  std::set<uint32_t> excluded_;
  CancellableSet observers_;
};

}  // namespace orvanta
