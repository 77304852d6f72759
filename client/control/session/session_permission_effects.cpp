// The effects of technicians' permission requests and of viewers coming and going: asking the user, granting
// or denying on the server, and starting and stopping remote control and the laser pointer with their holders.
#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

#include "client/collaboration/events/laser_pointer_events.h"
#include "client/collaboration/events/laser_pointer_model.h"
#include "client/control/session/session_controller.h"
#include "client/control/session/session_effect_rules.h"
#include "client/control/session/session_pending_starts.h"
#include "client/framework/models/grant_consent.h"
#include "client/framework/models/session_storage_key.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/storage_service.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"
#include "client/media/events/remote_control_events.h"
#include "client/media/events/remote_control_model.h"
#include "client/notifications/notifications_events.h"
#include "client/transport/channels/permission_grants_channel.h"
#include "client/transport/channels/permission_reading.h"
#include "client/transport/channels/privacy_curtain_channel.h"

namespace orvanta {

namespace {

using F = SessionEffectsFeedbackEvent;
using U = SessionUserEvent;
using X = SessionExternalEvent;
using P = PermissionPrivilege;

ApplicationLogger& sessionPermissionEffectsLogger() {
  return Logging::shared().logger();
}

std::vector<std::string> holders(const SessionModel& model, P privilege) {
  std::vector<std::string> ids;
  for (const auto& request : model.approvedPermissionRequests)
    if (request.privilege == privilege)
      ids.push_back(request.id);
  return ids;
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

BrieflogEvent disabledByAgent(P privilege) {
  return BrieflogEvent(privilege == P::laserpointer ? BrieflogEvent::Kind::annotationDisabledByAgent
                                                    : BrieflogEvent::Kind::rcDisabledByAgent);
}

}  // namespace

bool SessionController::featureRunning(P privilege) const {
  if (privilege == P::remotecontrol) {
    auto model = remoteControlModel();
    return model && model->isOn();
  }
  if (privilege == P::laserpointer) {
    auto model = laserPointerModel();
    return model && model->started;
  }
  return false;
}

bool SessionController::featureRunningOrStarting(P privilege) const {
  if (privilege == P::remotecontrol) {
    auto model = remoteControlModel();
    if (model && (model->isOn() || model->state == RemoteControlModel::RemoteControlState::starting))
      return true;
    std::lock_guard lock(pendingStarts_->lock);
    // Our start is still on its way while the loop has not published anything since.
    return pendingStarts_->remoteControl && *pendingStarts_->remoteControl == model;
  }
  if (privilege == P::laserpointer) {
    auto model = laserPointerModel();
    if (model && model->started)
      return true;
    std::lock_guard lock(pendingStarts_->lock);
    return pendingStarts_->laserPointer && *pendingStarts_->laserPointer == model;
  }
  return false;
}

void SessionController::startFeature(P privilege) {
  auto dispatch = eventDispatch();
  if (!dispatch || privilege == P::privacycurtain)
    return;
  if (privilege == P::remotecontrol) {
    {
      std::lock_guard lock(pendingStarts_->lock);
      pendingStarts_->remoteControl = remoteControlModel();
    }
    dispatch->sendAsync(RemoteControlExternalEvent{RemoteControlExternalEvent::Start{}});
  } else {
    {
      std::lock_guard lock(pendingStarts_->lock);
      pendingStarts_->laserPointer = laserPointerModel();
    }
    dispatch->sendAsync(LaserPointerExternalEvent{LaserPointerExternalEvent::Start{}});
  }
}

void SessionController::stopFeature(P privilege, bool waitForTheLoop) {
  auto dispatch = eventDispatch();
  if (!dispatch || privilege == P::privacycurtain)
    return;
  {
    std::lock_guard lock(pendingStarts_->lock);
    if (privilege == P::remotecontrol)
      pendingStarts_->remoteControl.reset();
    else
      pendingStarts_->laserPointer.reset();
  }
  if (privilege == P::remotecontrol) {
    RemoteControlExternalEvent stop{RemoteControlExternalEvent::Stop{}};
    waitForTheLoop ? dispatch->send(std::move(stop)) : dispatch->sendAsync(std::move(stop));
  } else {
    LaserPointerExternalEvent stop{LaserPointerExternalEvent::Stop{}};
    waitForTheLoop ? dispatch->send(std::move(stop)) : dispatch->sendAsync(std::move(stop));
  }
}

void SessionController::notifyUserWithPermissionRequest(const PermissionRequest& request) {
  const auto current = modelSnapshot();
  if (!current || !current->sessionID)
    return;
  const std::string sessionID = *current->sessionID;
  auto registry = services();
  auto storage = registry ? registry->storage() : nullptr;
  const auto alwaysAllowed = [&](P privilege) {
    return storage && storage->sessionValue<bool>(sessionID, alwaysAllowKey(privilege)).value_or(false);
  };
  // An earlier "always allow" answers for the user; remote control covers the laser pointer as well.
  if (alwaysAllowed(request.privilege) ||
      (request.privilege == P::laserpointer && alwaysAllowed(P::remotecontrol))) {
    dispatchEventSync(U{U::ApprovePermissionRequest{request, true}});
    return;
  }
  auto dispatch = eventDispatch();
  if (!dispatch)
    return;
  const auto viewer = current->configuration.attendeeList.find(request.id);
  const std::string requestor =
      viewer != current->configuration.attendeeList.end() ? viewer->second.name : localized("Agent");
  std::weak_ptr<StorageService> weakStorage = storage;
  dispatch->send(NotificationsExternalEvent{NotificationsExternalEvent::RequestPermission{
      requestor, permissionPrompt(requestor, request.privilege), notificationKind(request.privilege),
      [weak = weakSelf<SessionController>(), weakStorage, request, sessionID](bool allow, bool alwaysAllow) {
        auto self = weak.lock();
        if (!self)
          return;
        if (!allow) {
          self->dispatchEventSync(U{U::RejectPermissionRequest{request}});
          return;
        }
        self->dispatchEventSync(U{U::ApprovePermissionRequest{request, alwaysAllow}});
        if (auto target = weakStorage.lock())
          target->setSessionValue(sessionID, alwaysAllowKey(request.privilege), alwaysAllow);
      }}});
}

void SessionController::recordApproval(const PermissionRequest& request) {
  const auto current = modelSnapshot();
  auto registry = services();
  auto storage = registry ? registry->storage() : nullptr;
  const auto identity = technicianIdentity(request.id);
  if (!current || !current->sessionID || !storage || !identity)
    return;
  const auto record = approvalRecord(request.privilege, *identity);
  auto approvals =
      storage
          ->sessionValue<std::vector<std::string>>(*current->sessionID, SessionStorageKey::approvedPrivileges)
          .value_or(std::vector<std::string>{});
  if (std::find(approvals.begin(), approvals.end(), record) != approvals.end())
    return;
  approvals.push_back(record);
  storage->setSessionValue(*current->sessionID, SessionStorageKey::approvedPrivileges, approvals);
}

bool SessionController::grantApprovedByUser(const PermissionRequest& grant) const {
  const auto current = modelSnapshot();
  if (current) {
    auto registry = services();
    auto storage = registry ? registry->storage() : nullptr;
    if (grantCoveredByConsent(*current, grant, permission_reading::storedConsent(storage.get(), *current)))
      return true;
  }
  sessionPermissionEffectsLogger().warning(
      kComponent, "Refused a grant of " + std::string(rawValue(grant.privilege)) + " to connection " +
                      grant.id + ": the user did not approve it");
  return false;
}

void SessionController::approvePermissionRequest(const PermissionRequest& request) {
  // Kept before the service hears of it: the grant it then publishes is checked against this record.
  recordApproval(request);
  const auto weak = weakSelf<SessionController>();
  if (request.privilege == P::privacycurtain) {
    if (auto curtain = privacyCurtainChannelForAnswers())
      curtain->confirmEnabled([weak, request](bool acknowledged) {
        auto self = weak.lock();
        if (self && acknowledged)
          self->dispatchEventSync(F{F::DidApprovePermissionRequest{request}});
      });
    return;
  }
  auto grants = permissionGrantsChannel();
  if (!grants)
    return;
  // One grant at a time: every earlier grant of the session goes first, whatever the server answers.
  std::weak_ptr<PermissionGrantsChannel> weakGrants = grants;
  grants->revokeAll([weak, weakGrants, request](bool) {
    auto self = weak.lock();
    auto channel = weakGrants.lock();
    if (!self || !channel)
      return;
    channel->grant(request, [weak, request](bool acknowledged) {
      auto self = weak.lock();
      if (!self)
        return;
      if (!acknowledged) {
        self->dispatchEventSync(F{F::DidFailHandlingPermissionRequest{request}});
        return;
      }
      self->dispatchEventSync(F{F::DidApprovePermissionRequest{request}});
      self->startFeatureIfPermissionApproved(request);
    });
  });
}

void SessionController::rejectPermissionRequest(const PermissionRequest& request) {
  const auto weak = weakSelf<SessionController>();
  if (request.privilege == P::privacycurtain) {
    if (auto curtain = privacyCurtainChannelForAnswers())
      curtain->clearRequested([weak, request](bool acknowledged) {
        auto self = weak.lock();
        if (self && acknowledged)
          self->dispatchEventSync(F{F::DidRejectPermissionRequest{request}});
      });
    return;
  }
  auto grants = permissionGrantsChannel();
  if (!grants)
    return;
  grants->deny(request, [weak, request](bool acknowledged) {
    auto self = weak.lock();
    if (!self)
      return;
    if (!acknowledged) {
      self->dispatchEventSync(F{F::DidFailHandlingPermissionRequest{request}});
      return;
    }
    self->dispatchEventSync(F{F::DidRejectPermissionRequest{request}});
    if (!self->featureRunning(request.privilege))
      return;
    logBrief(kComponent, BrieflogEvent(request.privilege == P::remotecontrol
                                           ? BrieflogEvent::Kind::rcDisabledByUser
                                           : BrieflogEvent::Kind::annotationDisabledByUser));
    self->stopFeature(request.privilege, false);
  });
}

void SessionController::removePermissionRequest(const std::string& id, std::optional<P> privilege) {
  const auto current = modelSnapshot();
  if (!current)
    return;
  const auto& pending = current->pendingPermissionRequests;
  const auto found = std::find_if(pending.begin(), pending.end(), [&](const PermissionRequest& request) {
    return request.id == id && (!privilege || request.privilege == *privilege);
  });
  if (found == pending.end())
    return;
  if (auto dispatch = eventDispatch())
    dispatch->sendAsync(NotificationsExternalEvent{
        NotificationsExternalEvent::CancelAllRequests{notificationKind(found->privilege)}});
  dispatchEventSync(F{F::DidRemovePermissionRequest{id, privilege}});
}

void SessionController::cancelApprovedPermissionRequest(const std::string& id, std::optional<P> privilege) {
  const auto current = modelSnapshot();
  if (!current)
    return;
  const auto& approved = current->approvedPermissionRequests;
  const auto inL = [&](const PermissionRequest& request) {
    return request.id == id && (!privilege || request.privilege == *privilege);
  };
  std::set<P> privileges;
  for (const auto& request : approved)
    if (inL(request))
      privileges.insert(request.privilege);
  if (privileges.empty())
    return;
  for (P kind : privileges) {
    const bool heldByAnother = std::any_of(approved.begin(), approved.end(), [&](const PermissionRequest& r) {
      return !inL(r) && r.privilege == kind;
    });
    if (heldByAnother || kind == P::privacycurtain)
      continue;
    dispatchEvent(X{X::ReportStatus{disabledByAgent(kind)}});
    stopFeature(kind, true);
  }
  dispatchEventSync(F{F::DidRemovePermissionRequest{id, privilege}});
}

void SessionController::startFeatureIfPermissionApproved(const PermissionRequest& request) {
  const auto current = modelSnapshot();
  if (!current || !current->configuration.attendeeList.contains(request.id))
    return;
  if (request.privilege == P::privacycurtain || featureRunningOrStarting(request.privilege))
    return;
  startFeature(request.privilege);
}

void SessionController::startFeatureIfHolderJoined(P privilege, const std::string& viewerId) {
  const auto current = modelSnapshot();
  if (!current || featureRunningOrStarting(privilege))
    return;
  if (contains(holders(*current, privilege), viewerId))
    startFeature(privilege);
}

void SessionController::stopFeatureIfHolderLeft(P privilege, const std::string& viewerId) {
  const auto current = modelSnapshot();
  if (!current || !featureRunning(privilege))
    return;
  if (!contains(holders(*current, privilege), viewerId))
    return;
  dispatchEvent(X{X::ReportStatus{disabledByAgent(privilege)}});
  stopFeature(privilege, false);
  dispatchEvent(X{X::ApprovedRequestRemoved{viewerId}});
}

void SessionController::checkFeaturesIfViewersUpdated(const std::vector<Viewer>& viewers) {
  const auto current = modelSnapshot();
  if (!current)
    return;
  std::set<std::string> present;
  for (const auto& viewer : viewers)
    present.insert(viewer.id);
  for (const auto& request : current->approvedPermissionRequests) {
    if (request.privilege == P::privacycurtain)
      continue;
    if (present.contains(request.id))
      startFeatureIfHolderJoined(request.privilege, request.id);
    else
      stopFeatureIfHolderLeft(request.privilege, request.id);
  }
}

void SessionController::fetchPermissionsWhenViewerJoined(const std::string& viewerId) {
  auto grants = permissionGrantsChannel();
  if (!grants)
    return;
  std::weak_ptr<PermissionGrantsChannel> weakGrants = grants;
  const auto weak = weakSelf<SessionController>();
  sessionPermissionEffectsLogger().debug(kComponent,
                                         "Fetching the grants as connection " + viewerId + " joined");
  grants->fetch([weak, weakGrants](const PermissionGrantsChannel::Json& items) {
    auto channel = weakGrants.lock();
    if (!channel || !weak.lock())
      return;
    channel->handleFetchResponse(items, [weak, weakGrants](std::vector<PermissionRequest> fetched) {
      auto self = weak.lock();
      auto channel = weakGrants.lock();
      if (!self || !channel)
        return;
      const auto current = self->modelSnapshot();
      if (!current)
        return;
      const auto& attendees = current->configuration.attendeeList;
      for (const auto& request : fetched)
        if (attendees.contains(request.id) && self->grantApprovedByUser(request))
          self->dispatchEvent(F{F::DidApprovePermissionRequest{request}});
      // An earlier connection's grants are not given to the joining one: nothing the service vouches for says
      // the two are the same technician (a name or a signature can be repeated by another), so the technician
      // asks again.
    });
  });
}

void SessionController::revokePermissionsAndStop(P privilege) {
  auto grants = permissionGrantsChannel();
  if (!grants) {
    stopFeature(privilege, false);
    return;
  }
  grants->revokeAll([weak = weakSelf<SessionController>(), privilege](bool acknowledged) {
    auto self = weak.lock();
    if (!self)
      return;
    if (!acknowledged)
      sessionPermissionEffectsLogger().warning(
          kComponent, privilege == P::remotecontrol
                          ? "Server did not acknowledge when revoking permissions for RC"
                          : "Server did not acknowledge when revoking permissions for LP");
    self->stopFeature(privilege, true);
  });
}

}  // namespace orvanta
