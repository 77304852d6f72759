#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/framework/models/session_model.h"
#include "client/transport/clipboard/clipboard_events_manager.h"

namespace orvanta {

// The remote-control loop's half of clipboard synchronisation: while the technician has it switched on, each
// new text the user copies is handed to `send` (the "clipboard" channel's `syncClipboard`).
//
// Only copies made after the switch count: switching on takes the clipboard's current count as its starting
// point, so what was on the clipboard before is never sent. `mayShare` is asked before each send (the session
// runs and remote control is granted); without it nothing is sent. Each copy goes out once: a read that a
// newer copy overtook sends nothing, the newer copy's own change sends it.
//
// Thread: `setRemoteClipboardEnabled` from any thread; the sends run where the watcher notifies (its main
// executor).
class RemoteClipboardSync final : public std::enable_shared_from_this<RemoteClipboardSync> {
 public:
  struct Dependencies {
    std::shared_ptr<ClipboardEventsManager> watcher;
    std::function<void(const std::string& text)> send;
    std::function<bool()> mayShare;
  };

  explicit RemoteClipboardSync(Dependencies dependencies);
  ~RemoteClipboardSync();

  RemoteClipboardSync(const RemoteClipboardSync&) = delete;
  RemoteClipboardSync& operator=(const RemoteClipboardSync&) = delete;

  // On: (re-)registers as the watcher's only observer of this object; off: unregisters.
  void setRemoteClipboardEnabled(bool enabled);
  bool enabled() const;

 private:
  void clipboardChanged(int64_t changeCount);

  const Dependencies dependencies_;
  mutable std::mutex lock_;
  std::optional<ClipboardEventsManager::ObserverId> registration_;
  int64_t startCount_ = 0;
};

// The rule `mayShare` follows: the user's clipboard goes out only while the session runs (started, not paused)
// and the user has granted remote control to a technician.
bool sessionAllowsClipboardSharing(const SessionModel& session);

}  // namespace orvanta
