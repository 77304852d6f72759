#include "client/framework/models/session_model.h"

#include <algorithm>
#include <cctype>

#include "base/hex.h"
#include "base/value_description.h"
#include "client/framework/text/localized.h"

namespace orvanta {

namespace d = value_description;

namespace {

// A text that is a URL reference: only the characters a URL may hold, percent signs followed by two hex
// digits, and a well-formed scheme when there is one.
bool parsesAsURL(std::string_view text) {
  if (text.empty())
    return false;
  constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=";
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (std::isalnum(static_cast<unsigned char>(c)) || kAllowed.find(c) != std::string_view::npos)
      continue;
    if (c == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 &&
        hexDigitValue(text[i + 2]) >= 0) {
      i += 2;
      continue;
    }
    return false;
  }
  auto colon = text.find(':');
  auto firstDelimiter = text.find_first_of("/?#");
  if (colon != std::string_view::npos &&
      (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
    auto scheme = text.substr(0, colon);
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0])))
      return false;
    for (char c : scheme) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
        return false;
    }
  }
  return true;
}

std::string describeViewers(const std::map<std::string, Viewer>& viewers) {
  return d::map(viewers, [](const Viewer& viewer) { return viewer.description(); });
}

std::string describeRequests(const std::vector<PermissionRequest>& requests) {
  return d::list(requests, [](const PermissionRequest& request) { return request.description(); });
}

void eraseRequests(std::vector<PermissionRequest>& requests,
                   const std::string& id,
                   std::optional<PermissionPrivilege> privilege) {
  std::erase_if(requests, [&](const PermissionRequest& request) {
    return request.id == id && (!privilege || request.privilege == *privilege);
  });
}

}  // namespace

std::string SessionModel::SessionConfiguration::description() const {
  return "SessionConfiguration(screenshotInterval: " + d::number(screenshotInterval) +
         ", attendeeList: " + describeViewers(attendeeList) +
         ", archivedAttendeeList: " + describeViewers(archivedAttendeeList) +
         ", isRecordingOptOutConfirm: " + d::boolean(isRecordingOptOutConfirm) + ")";
}

std::string SessionModel::SessionInitiationFailureReason::description() const {
  switch (kind()) {
    case Kind::networkError: {
      const auto& error = std::get<NetworkError>(value);
      return "networkError(reason: " + d::quoted(error.reason) +
             ", httpcode: " + std::to_string(error.httpcode) + ")";
    }
    case Kind::sessionEnded:
      return "sessionEnded";
    case Kind::organizationNotAllowed:
      return "organizationNotAllowed";
    case Kind::sessionClosed:
      return "sessionClosed";
    case Kind::other:
      return "other";
  }
  return "other";
}

SessionModel::SessionState::Kind SessionModel::SessionState::kind() const {
  if (std::holds_alternative<FailedToInitiate>(value_))
    return Kind::failedToInitiate;
  if (std::holds_alternative<FailedToJoinMeeting>(value_))
    return Kind::failedToJoinMeeting;
  return std::get<Kind>(value_);
}

const SessionModel::SessionInitiationFailureReason* SessionModel::SessionState::initiationFailureReason()
    const {
  const auto* failure = std::get_if<FailedToInitiate>(&value_);
  return failure ? &failure->reason : nullptr;
}

const std::string* SessionModel::SessionState::joinFailureReason() const {
  const auto* failure = std::get_if<FailedToJoinMeeting>(&value_);
  return failure ? &failure->reason : nullptr;
}

std::string SessionModel::SessionState::description() const {
  switch (kind()) {
    case Kind::failedToInitiate:
      return "failedToInitiate(reason: " + initiationFailureReason()->description() + ")";
    case Kind::failedToJoinMeeting:
      return "failedToJoinMeeting(reason: " + d::quoted(*joinFailureReason()) + ")";
    case Kind::notStarted:
      return "notStarted";
    case Kind::initiating:
      return "initiating";
    case Kind::initiated:
      return "initiated";
    case Kind::joiningMeeting:
      return "joiningMeeting";
    case Kind::joinedMeeting:
      return "joinedMeeting";
    case Kind::pausing:
      return "pausing";
    case Kind::resuming:
      return "resuming";
    case Kind::started:
      return "started";
    case Kind::paused:
      return "paused";
    case Kind::stopping:
      return "stopping";
    case Kind::leaving:
      return "leaving";
    case Kind::streamingStopped:
      return "streamingStopped";
    case Kind::disconnected:
      return "disconnected";
  }
  return "notStarted";
}

std::string_view caseName(SessionModel::PermissionRequestApprovalType type) {
  switch (type) {
    case SessionModel::PermissionRequestApprovalType::request:
      return "request";
    case SessionModel::PermissionRequestApprovalType::autoApprove:
      return "autoApprove";
  }
  return "request";
}

std::string SessionModel::description() const {
  std::vector<std::string> entries;
  // Once the session is joined its identifier is its code, which stays as secret as the pin.
  const bool identifierIsCode = sessionID && sessionPin && *sessionID == *sessionPin;
  entries.push_back("sessionID: " +
                    (identifierIsCode ? d::optionalSecret(sessionID) : d::optionalText(sessionID)));
  entries.push_back("sessionPin: " + d::optionalSecret(sessionPin));
  entries.push_back("configuration: " + configuration.description());
  entries.push_back("state: " + state.description());
  switch (state.kind()) {
    case SessionState::Kind::joinedMeeting:
    case SessionState::Kind::pausing:
    case SessionState::Kind::resuming:
    case SessionState::Kind::started:
    case SessionState::Kind::paused:
      entries.push_back("sessionConfig: " + d::optional(sessionConfig, [](const SupportConfig& value) {
                          return value.description();
                        }));
      entries.push_back("sessionData: " + d::optional(sessionData, [](const SupportData& value) {
                          return value.description();
                        }));
      break;
    default:
      break;
  }
  entries.push_back("connectionInfo: " + d::optional(connectionInfo, [](const SessionConnectionInfo& value) {
                      return value.description();
                    }));
  entries.push_back("fileDeletionPolicy: " + d::boolean(fileDeletionPolicy));
  entries.push_back("permissionsApprovalType: " + std::string(caseName(permissionsApprovalType)));
  entries.push_back("windowViewMode: " + std::string(caseName(windowViewMode)));
  entries.push_back("recordingClosing: " + recordingClosing.description());
  entries.push_back("pendingPermissionRequests: " + describeRequests(pendingPermissionRequests));
  entries.push_back("approvedPermissionRequests: " + describeRequests(approvedPermissionRequests));

  std::string text = "SessionModel(";
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0)
      text += ", ";
    text += entries[i];
  }
  return text + ")";
}

std::string SessionModel::agentName(const std::string& viewerId) const {
  if (auto present = configuration.attendeeList.find(viewerId); present != configuration.attendeeList.end())
    return present->second.name;
  if (auto archived = configuration.archivedAttendeeList.find(viewerId);
      archived != configuration.archivedAttendeeList.end())
    return archived->second.name;
  return localized("Agent");
}

std::optional<std::string> SessionModel::recordingShareURL() const {
  if (!sessionData || !sessionData->config || !sessionData->config->sessionfeatures ||
      !sessionData->config->sessionfeatures->recording_options)
    return std::nullopt;
  const auto& page = sessionData->config->sessionfeatures->recording_options->downloadPageURL;
  if (!page || !parsesAsURL(*page))
    return std::nullopt;
  return page;
}

SessionModel SessionModel::applyingInitiationData(const SessionInitiationData& data) const {
  SessionModel model = *this;
  model.sessionID = data.config.id;
  model.sessionPin = std::to_string(data.config.pin);
  model.sessionConfig = data.config;
  model.connectionInfo = data.connectionInfo;
  model.fileDeletionPolicy =
      data.config.sessionFeatures.autoCloseFileRetention == AutoCloseFileRetentionPolicy::delete_;
  return model;
}

SessionModel SessionModel::startingSession(std::optional<bool> isRecordingOptOutConfirm) const {
  SessionModel model = *this;
  if (isRecordingOptOutConfirm)
    model.configuration.isRecordingOptOutConfirm = *isRecordingOptOutConfirm;
  return model;
}

SessionModel SessionModel::addingPendingPermissionRequest(const PermissionRequest& request) const {
  SessionModel model = *this;
  model.pendingPermissionRequests.push_back(request);
  return model;
}

SessionModel SessionModel::approvingPermissionRequest(const PermissionRequest& request) const {
  SessionModel model = *this;
  model.approvedPermissionRequests.push_back(request);
  eraseRequests(model.pendingPermissionRequests, request.id, std::nullopt);
  return model;
}

SessionModel SessionModel::removingPendingPermissionRequest(const PermissionRequest& request) const {
  SessionModel model = *this;
  eraseRequests(model.pendingPermissionRequests, request.id, std::nullopt);
  return model;
}

SessionModel SessionModel::removingPermissionRequest(const std::string& id,
                                                     std::optional<PermissionPrivilege> privilege) const {
  SessionModel model = *this;
  eraseRequests(model.approvedPermissionRequests, id, privilege);
  eraseRequests(model.pendingPermissionRequests, id, privilege);
  return model;
}

SessionModel SessionModel::addingViewer(const Viewer& viewer) const {
  SessionModel model = *this;
  model.configuration.attendeeList[viewer.id] = viewer;
  model.configuration.archivedAttendeeList[viewer.id] = viewer;
  return model;
}

SessionModel SessionModel::removingViewer(const std::string& viewerId) const {
  SessionModel model = *this;
  model.configuration.attendeeList.erase(viewerId);
  return model;
}

SessionModel SessionModel::updatingViewers(const std::vector<Viewer>& viewers) const {
  SessionModel model = *this;
  model.configuration.attendeeList.clear();
  for (const auto& viewer : viewers) {
    model.configuration.attendeeList[viewer.id] = viewer;
    model.configuration.archivedAttendeeList[viewer.id] = viewer;
  }
  return model;
}

SessionModel SessionModel::addingStatusMessage(std::string message) const {
  SessionModel model = *this;
  model.statusMessages.push_back(std::move(message));
  return model;
}

}  // namespace orvanta
