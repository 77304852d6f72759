#include "client/transport/clipboard/remote_clipboard_sync.h"

#include <algorithm>
#include <utility>

#include "client/logging/logging.h"
#include "platform/clipboard/clipboard.h"

namespace orvanta {
namespace {

constexpr std::string_view kComponent = "Clipboard Delegate";

}  // namespace

RemoteClipboardSync::RemoteClipboardSync(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

RemoteClipboardSync::~RemoteClipboardSync() {
  if (registration_ && dependencies_.watcher)
    dependencies_.watcher->removeObserver(*registration_);
}

void RemoteClipboardSync::setRemoteClipboardEnabled(bool enabled) {
  auto& logger = Logging::shared().logger();
  logger.trace(kComponent, enabled ? "Remote Clipboard On" : "Remote Clipboard Off");
  const auto& watcher = dependencies_.watcher;
  if (!watcher)
    return;
  std::lock_guard lock(lock_);
  if (registration_) {
    watcher->removeObserver(*registration_);
    registration_.reset();
  }
  if (!enabled)
    return;
  // Read now, not from the watcher's last poll: a copy made just before the switch must not count as new.
  startCount_ = watcher->pasteboard() ? watcher->pasteboard()->settledChangeCount() : 0;
  registration_ = watcher->addObserver([weak = weak_from_this()](int64_t changeCount) {
    if (auto self = weak.lock())
      self->clipboardChanged(changeCount);
  });
}

bool RemoteClipboardSync::enabled() const {
  std::lock_guard lock(lock_);
  return registration_.has_value();
}

void RemoteClipboardSync::clipboardChanged(int64_t changeCount) {
  {
    std::lock_guard lock(lock_);
    if (!registration_ || changeCount <= startCount_)
      return;
  }
  if (!dependencies_.mayShare || !dependencies_.mayShare() || !dependencies_.send)
    return;
  const auto& pasteboard = dependencies_.watcher->pasteboard();
  if (!pasteboard)
    return;
  auto text = pasteboard->text();
  // A copy made before the read ended may be what was read: that copy's own notification follows and sends
  // it, this one sends nothing (else the newer text went out twice).
  if (pasteboard->settledChangeCount() != changeCount) {
    Logging::shared().logger().trace(kComponent, "A newer copy overtook the read: its own change sends it");
    return;
  }
  if (text)
    dependencies_.send(*text);
}

bool sessionAllowsClipboardSharing(const SessionModel& session) {
  return session.state.kind() == SessionModel::SessionState::Kind::started &&
         std::any_of(session.approvedPermissionRequests.begin(), session.approvedPermissionRequests.end(),
                     [](const PermissionRequest& request) {
                       return request.privilege == PermissionPrivilege::remotecontrol;
                     });
}

}  // namespace orvanta
