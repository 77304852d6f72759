#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/framework/models/session_model.h"
#include "client/framework/models/support_config.h"
#include "client/media/events/remote_control_model.h"

namespace orvanta {

// What the session window's views read of the session model, ready to show.
struct SessionViewState {
  bool sessionPaused = false;
  bool deleteFileUponDownload = true;
  // The names of the technicians now in the session, joined with ", ".
  std::string viewersString;
  std::int64_t viewersCount = 0;
  // Whom to name as the technician controlling the screen and as the one pointing on it.
  std::string remoteControllerAgentString;
  std::string screenLaserPointerAgentString;

  bool operator==(const SessionViewState&) const = default;
};

// The other loops' facts the derivation needs besides the published session model.
struct SessionViewContext {
  // The ids of the approved permission requests of the session model as the data-model service holds it now
  // (any privilege).
  std::vector<std::string> approvedIds;
  RemoteControlModel::RemoteControlState remoteControl = RemoteControlModel::RemoteControlState::initial;
  bool laserPointerStarted = false;
  // The localised "Agent", named when no technician is.
  std::string agent;
};

// Remote control counts as running while started, paused or interrupted.
bool remoteControlActive(RemoteControlModel::RemoteControlState state);

SessionViewState deriveSessionViewState(const SessionModel& model, const SessionViewContext& context);

// The session's switches from the start-stream answer; absent levels give false, true and `disabled`.
bool sessionChatEnabled(const SessionModel& model);
bool sessionFocusOnChat(const SessionModel& model);
// Only the exact raw texts count; anything else is `disabled`.
FileTransferPolicy sessionFileTransferPolicy(const SessionModel& model);

}  // namespace orvanta
