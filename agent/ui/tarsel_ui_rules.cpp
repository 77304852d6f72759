#include "agent/ui/tarsel_ui_rules.h"

#include <type_traits>

#include "client/framework/text/version_text.h"

namespace tarsel {

ClientStateCase caseOf(const TarselClientModel::TarselClientState& state) {
  using S = TarselClientModel::TarselClientState;
  return std::visit(
      [](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, S::Initial>)
          return ClientStateCase::initial;
        else if constexpr (std::is_same_v<T, S::Connecting>)
          return ClientStateCase::connecting;
        else if constexpr (std::is_same_v<T, S::DoingHandshake>)
          return ClientStateCase::doingHandshake;
        else if constexpr (std::is_same_v<T, S::Connected>)
          return ClientStateCase::connected;
        else
          return ClientStateCase::handshakeFailed;
      },
      state.value);
}

GroupKeyCase caseOf(const TarselClientModel::GroupKeyState& state) {
  using G = TarselClientModel::GroupKeyState;
  return std::visit(
      [](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, G::Initial>)
          return GroupKeyCase::initial;
        else if constexpr (std::is_same_v<T, G::ValidatingGroupKey>)
          return GroupKeyCase::validatingGroupKey;
        else if constexpr (std::is_same_v<T, G::ValidatedGroupKey>)
          return GroupKeyCase::validatedGroupKey;
        else
          return GroupKeyCase::invalidGroupKey;
      },
      state.value);
}

std::string_view caseName(ClientStateCase state) {
  switch (state) {
    case ClientStateCase::initial:
      return "initial";
    case ClientStateCase::connecting:
      return "connecting";
    case ClientStateCase::doingHandshake:
      return "doingHandshake";
    case ClientStateCase::connected:
      return "connected";
    case ClientStateCase::handshakeFailed:
      return "handshakeFailed";
  }
  return "initial";
}

std::string_view caseName(GroupKeyCase state) {
  switch (state) {
    case GroupKeyCase::initial:
      return "initial";
    case GroupKeyCase::validatingGroupKey:
      return "validatingGroupKey";
    case GroupKeyCase::validatedGroupKey:
      return "validatedGroupKey";
    case GroupKeyCase::invalidGroupKey:
      return "invalidGroupKey";
  }
  return "initial";
}

std::string statusIconName(bool permissionsMissing, ClientStateCase state, GroupKeyCase groupKey) {
  const bool healthy =
      !permissionsMissing && state == ClientStateCase::connected && groupKey != GroupKeyCase::initial;
  return healthy ? "tarselIcon" : "tarselIconError";
}

std::vector<TarselMenuItem> tarselMenuItems(SupportAppStatus session, bool hideUI, bool isHideUIDisabled) {
  const bool fileTransfer = session == SupportAppStatus::streaming && hideUI && !isHideUIDisabled;
  return {
      {"Configure", TarselMenuAction::configure, true},
      {"File Transfer", TarselMenuAction::fileTransfer, fileTransfer},
      {"Check for Updates", TarselMenuAction::checkForUpdates, true},
      {"Uninstall", TarselMenuAction::uninstall, true},
      {"Quit", TarselMenuAction::quit, true},
  };
}

std::string sessionStatusText(SupportAppStatus session, GroupKeyCase groupKey) {
  switch (session) {
    case SupportAppStatus::unknown:
      return "not started";
    case SupportAppStatus::notrunning:
      return groupKey == GroupKeyCase::invalidGroupKey || groupKey == GroupKeyCase::initial
                 ? "not running. Check group key"
                 : "not running. Click \"Connect\" at agent portal";
    case SupportAppStatus::sessionEnded:
      return "session ended";
    case SupportAppStatus::awaitsConsent:
      return "awaiting user consent";
    case SupportAppStatus::running:
      return "running (but not streaming yet)";
    case SupportAppStatus::stalled:
      return "stalled (connected but not streaming)";
    case SupportAppStatus::streaming:
      return "streaming";
  }
  return "not started";
}

std::string sessionIconName(ClientStateCase state, SupportAppStatus session) {
  const bool up = state == ClientStateCase::connected || state == ClientStateCase::handshakeFailed;
  return up && session == SupportAppStatus::streaming ? "icon-bar-screen-sharing-green"
                                                      : "icon-bar-screen-sharing-red";
}

AgentStatus agentStatus(ClientStateCase state, GroupKeyCase groupKey) {
  switch (state) {
    case ClientStateCase::initial:
      switch (groupKey) {
        case GroupKeyCase::initial:
          return {"Awaiting group key...", true};
        case GroupKeyCase::invalidGroupKey:
          return {"Invalid group key...", true};
        case GroupKeyCase::validatingGroupKey:
        case GroupKeyCase::validatedGroupKey:
          return {"Preparing...", true};
      }
      break;
    case ClientStateCase::connecting:
      return {"Connecting...", true};
    case ClientStateCase::doingHandshake:
      return {"Doing handshake...", true};
    case ClientStateCase::connected:
      return {"Connected", false};
    case ClientStateCase::handshakeFailed:
      return {"Handshake Failed...", false};
  }
  return {"Awaiting group key...", true};
}

bool showsRetry(ClientStateCase state) {
  return state == ClientStateCase::handshakeFailed;
}

std::string connectionStatusText(const TarselClientModel::TarselClientState& state) {
  switch (caseOf(state)) {
    case ClientStateCase::initial:
      return "Tarsel is preparing to connect...";
    case ClientStateCase::connecting:
      return "Tarsel is connecting...";
    case ClientStateCase::doingHandshake:
      return "Tarsel is doing handshake...";
    case ClientStateCase::connected:
      return "Tarsel is connected...";
    case ClientStateCase::handshakeFailed:
      return "Could not establish connection with server: " +
             std::get<TarselClientModel::TarselClientState::HandshakeFailed>(state.value).reason.name;
  }
  return {};
}

std::string versionLabel(const std::optional<std::string>& shortVersion,
                         const std::optional<std::string>& buildVersion) {
  return "Version " + orvanta::versionAndBuildText(shortVersion.value_or("-.-"), buildVersion.value_or("--"));
}

std::string permissionsHeader(std::size_t missing) {
  return "App is missing " + std::to_string(missing) + (missing == 1 ? " permission:" : " permissions:");
}

int authModeOf(const std::optional<std::string>& storedMode, const std::optional<std::string>& password) {
  if (!storedMode)
    return 0;
  if (*storedMode == "noauth")
    return 0;
  if (*storedMode == "native")
    return 1;
  if (*storedMode == "password")
    return 2;
  return password && !password->empty() ? 2 : 0;
}

std::string trimmedGroupKey(std::string_view key) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!key.empty() && blank(key.front()))
    key.remove_prefix(1);
  while (!key.empty() && blank(key.back()))
    key.remove_suffix(1);
  return std::string(key);
}

bool togglesDevelopmentMode(bool shift, bool super, bool control) {
  return shift && (super || control);
}

WindowOrigin configureWindowOrigin(int screenX, int screenY, int screenWidth) {
  return {screenX + screenWidth - kConfigureWindowWidth - 200, screenY + 20};
}

}  // namespace tarsel
