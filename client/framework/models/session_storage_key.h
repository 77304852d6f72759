#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/raw_values.h"
#include "client/framework/models/permission_request.h"

namespace orvanta {

// The fixed keys of session storage. Value types: Bool for the consent, always-allow and pause flags; list of
// text for the status messages, cancelled downloads and the user's approvals (grant_consent.h); list of badge
// records for the file and chat items; UInt32 for the selected screen.
enum class SessionStorageKey {
  confirmConsent,
  alwaysAllowRemoteControl,
  alwaysAllowAnnotations,
  alwaysAllowPrivacyCurtain,
  statusMessages,
  fileTransferItems,
  cancelledFileDownloads,
  chatMessageItems,
  alwaysAllowDownloadFiles,
  clientPausedSession,
  selectedStreamingScreen,
  approvedPrivileges,
};

inline constexpr std::array<std::string_view, 12> kSessionStorageKeyRawValues = {
    "confirm_consent",
    "always_allow_remotecontrol",
    "always_allow_annotations",
    "always_allow_privacy_curtain",
    "status_messages",
    "file_transfer_items",
    "cancelled_file_downloads",
    "chat_message_items",
    "always_allow_download_files",
    "client_paused_session",
    "selected_streaming_screen",
    "approved_privileges",
};

constexpr std::string_view rawValue(SessionStorageKey key) {
  return rawValueIn(kSessionStorageKeyRawValues, key);
}

constexpr std::optional<SessionStorageKey> sessionStorageKeyFromRaw(std::string_view raw) {
  return caseFromRawValue<SessionStorageKey>(kSessionStorageKeyRawValues, raw);
}

// Where the user's always-allow answer for a privilege is kept: the key right after the consent key for the
// first privilege, and so on in privilege order.
constexpr SessionStorageKey alwaysAllowKey(PermissionPrivilege privilege) {
  return static_cast<SessionStorageKey>(static_cast<size_t>(privilege) + 1);
}

}  // namespace orvanta
