#pragma once

#include <optional>
#include <string>

#include "client/backend/backend_call_status.h"
#include "client/framework/models/branding_theme.h"
#include "client/framework/models/permission_request.h"
#include "client/framework/models/session_model.h"
#include "client/framework/models/support_config.h"
#include "client/framework/models/viewer.h"
#include "client/notifications/notification_permission_request_type.h"

// The decisions of the session loop's effects that need no controller: how back-end outcomes become session
// failures, what a configuration's branding becomes, who counts as the same technician, and how a permission
// question reads.
namespace orvanta {

// Why discovery failed, from its status (a success without data is `other`).
SessionModel::SessionInitiationFailureReason initiationFailureReason(const BackendCallStatus& status);

// Said to the agent when a support stream could not be started and no better reason is known.
inline constexpr std::string_view kSupportStartFailedMessage = "Failed to start support session.";

// The failure message of a support-stream start that did not bring support data: the back end's error text,
// a fixed text for an unreadable answer, else kSupportStartFailedMessage.
std::string joinFailureMessage(const BackendCallStatus& status, const std::optional<std::string>& errorText);

struct BrandingUpdate {
  BrandingTheme theme;
  // "Changing branding colors: <brand>, <accent>, logo bytes: <n>".
  std::string logLine;
};
// The branding of a configuration; nothing when it brings none. Entries without a value are skipped; a later
// entry of the same name wins.
std::optional<BrandingUpdate> brandingUpdate(const SupportConfig& config);

// How a permission question of that privilege is shown and withdrawn.
NotificationPermissionRequestType notificationKind(PermissionPrivilege privilege);
// The key of the privilege's feature name in the translation tables.
std::string_view featureNameKey(PermissionPrivilege privilege);
// "<requestor> <RequestPermissionFor> <feature>", localised.
std::string permissionPrompt(const std::string& requestor, PermissionPrivilege privilege);

}  // namespace orvanta
