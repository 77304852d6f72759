#include "client/ui/statusbar/session_view_state.h"

#include <algorithm>

namespace orvanta {

namespace {

std::vector<const Viewer*> viewersOf(const std::map<std::string, Viewer>& list) {
  std::vector<const Viewer*> viewers;
  viewers.reserve(list.size());
  for (const auto& [id, viewer] : list)
    viewers.push_back(&viewer);
  return viewers;
}

// While the feature runs, the first viewer holding an approval; otherwise the first viewer; without one,
// the localised "Agent".
std::string pick(const std::vector<const Viewer*>& viewers,
                 bool featureRunning,
                 const std::vector<std::string>& approvedIds,
                 const std::string& agent) {
  for (const Viewer* viewer : viewers) {
    if (!featureRunning || std::find(approvedIds.begin(), approvedIds.end(), viewer->id) != approvedIds.end())
      return viewer->name;
  }
  return agent;
}

const SupportData::Config::Sessionfeatures* featuresOf(const SessionModel& model) {
  if (!model.sessionData || !model.sessionData->config || !model.sessionData->config->sessionfeatures)
    return nullptr;
  return &*model.sessionData->config->sessionfeatures;
}

}  // namespace

bool remoteControlActive(RemoteControlModel::RemoteControlState state) {
  using State = RemoteControlModel::RemoteControlState;
  return state == State::started || state == State::paused || state == State::interrupted;
}

SessionViewState deriveSessionViewState(const SessionModel& model, const SessionViewContext& context) {
  SessionViewState state;
  state.deleteFileUponDownload = model.fileDeletionPolicy;
  state.sessionPaused = model.state.kind() == SessionModel::SessionState::Kind::paused;
  const auto active = viewersOf(model.configuration.attendeeList);
  const auto archived = viewersOf(model.configuration.archivedAttendeeList);
  state.viewersCount = static_cast<std::int64_t>(active.size());
  for (const Viewer* viewer : active)
    state.viewersString += viewer->name + ", ";
  if (state.viewersString.ends_with(", "))
    state.viewersString.resize(state.viewersString.size() - 2);
  const bool rc = remoteControlActive(context.remoteControl);
  state.remoteControllerAgentString = pick(active, rc, context.approvedIds, context.agent);
  if (state.remoteControllerAgentString.empty())
    state.remoteControllerAgentString = pick(archived, rc, context.approvedIds, context.agent);
  state.screenLaserPointerAgentString =
      pick(active, context.laserPointerStarted, context.approvedIds, context.agent);
  return state;
}

bool sessionChatEnabled(const SessionModel& model) {
  const auto* features = featuresOf(model);
  return features != nullptr && features->chat;
}

bool sessionFocusOnChat(const SessionModel& model) {
  const auto* features = featuresOf(model);
  return features == nullptr || features->focusonchat;
}

FileTransferPolicy sessionFileTransferPolicy(const SessionModel& model) {
  const auto* features = featuresOf(model);
  if (features == nullptr || !features->filetransfer)
    return FileTransferPolicy::disabled;
  for (std::size_t i = 0; i < kFileTransferPolicyRawValues.size(); ++i) {
    if (kFileTransferPolicyRawValues[i] == *features->filetransfer)
      return static_cast<FileTransferPolicy>(i);
  }
  return FileTransferPolicy::disabled;
}

}  // namespace orvanta
