#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/service/tarsel_client_model.h"
#include "base/geometry.h"

namespace tarsel {

// The texts, icons and enabling rules of the agent's status item, status panel and configure window, as plain
// functions of the loop model's values, so every rule is tested without a view.

enum class ClientStateCase { initial, connecting, doingHandshake, connected, handshakeFailed };
enum class GroupKeyCase { initial, validatingGroupKey, validatedGroupKey, invalidGroupKey };
using SupportAppStatus = TarselClientModel::SupportAppStatus;

ClientStateCase caseOf(const TarselClientModel::TarselClientState& state);
GroupKeyCase caseOf(const TarselClientModel::GroupKeyState& state);
std::string_view caseName(ClientStateCase state);
std::string_view caseName(GroupKeyCase state);

// The status item's icon: "tarselIcon" only with every permission granted, the agent connected and a group key
// past `initial`; "tarselIconError" otherwise.
std::string statusIconName(bool permissionsMissing, ClientStateCase state, GroupKeyCase groupKey);

enum class TarselMenuAction { configure, fileTransfer, checkForUpdates, uninstall, quit };
struct TarselMenuItem {
  std::string text;
  TarselMenuAction action;
  bool enabled = true;
  bool operator==(const TarselMenuItem&) const = default;
};
// The status item's menu, in order. "File Transfer" only while a hidden (unattended) session streams.
std::vector<TarselMenuItem> tarselMenuItems(SupportAppStatus session, bool hideUI, bool isHideUIDisabled);

// The status panel's session row.
std::string sessionStatusText(SupportAppStatus session, GroupKeyCase groupKey);
std::string sessionIconName(ClientStateCase state, SupportAppStatus session);
// The status panel's agent row: its text and whether the spinner turns beside it.
struct AgentStatus {
  std::string text;
  bool spinner = false;
  bool operator==(const AgentStatus&) const = default;
};
AgentStatus agentStatus(ClientStateCase state, GroupKeyCase groupKey);
bool showsRetry(ClientStateCase state);

// The toast of the status panel's information button.
std::string connectionStatusText(const TarselClientModel::TarselClientState& state);

// "Version <short> (<build>)", as the client's About box writes it; "-.-" and "--" stand in for missing values.
std::string versionLabel(const std::optional<std::string>& shortVersion,
                         const std::optional<std::string>& buildVersion);

// The header of the missing-permissions box.
std::string permissionsHeader(std::size_t missing);

// 0 (none), 1 (native) or 2 (password) from the stored method and the stored (deciphered) password.
int authModeOf(const std::optional<std::string>& storedMode, const std::optional<std::string>& password);

// A group key without blanks and line breaks at either end.
std::string trimmedGroupKey(std::string_view key);

// The version label's click switches development mode only with Shift and Super (the desktop's Command) or
// Shift and Ctrl held.
bool togglesDevelopmentMode(bool shift, bool super, bool control);

// The configure window: 670 x 380, 200 in from the screen's right edge and 20 below its top.
inline constexpr int kConfigureWindowWidth = 670;
inline constexpr int kConfigureWindowHeight = 380;
using WindowOrigin = orvanta::PointI;
WindowOrigin configureWindowOrigin(int screenX, int screenY, int screenWidth);

}  // namespace tarsel
