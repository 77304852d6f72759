#include "client/ui/session/client_screens.h"

namespace orvanta {

ClientScreenChoice clientScreenFor(const ClientModel::ClientState& state) {
  using Kind = ClientModel::ClientState::Kind;
  switch (state.kind()) {
    case Kind::autoclosing:
    case Kind::disconnected:
      return {.kind = ClientScreenKind::disconnected, .branch = "disconnected"};
    case Kind::sessionEnded:
      return {.kind = ClientScreenKind::sessionEnded, .branch = "sessionEnded"};
    case Kind::offline:
      return {.kind = ClientScreenKind::offline, .branch = "offline"};
    case Kind::initial:
      return {.kind = ClientScreenKind::initial, .branch = "initial"};
    case Kind::prompting:
      return {.kind = ClientScreenKind::prompt, .branch = "prompt"};
    case Kind::discovering:
      return {.kind = ClientScreenKind::progress,
              .branch = "discovering",
              .messageKey = "FetchingSession",
              .messageShowsCode = true};
    case Kind::authorizing:
      return {.kind = ClientScreenKind::consent, .branch = "consent", .largestTextSize = true};
    case Kind::validatingDevice:
      return {.kind = ClientScreenKind::progress, .branch = "validatingDevice"};
    case Kind::connecting:
      return {.kind = ClientScreenKind::progress, .branch = "connecting"};
    case Kind::disconnecting:
      return {.kind = ClientScreenKind::progress, .branch = "disconnecting", .messageKey = "Disconnecting"};
    case Kind::connected:
    case Kind::confirmEndSession:
      return {.kind = ClientScreenKind::session, .branch = "session"};
    case Kind::permissionsAllowed:
    case Kind::permissionsDenied:
    case Kind::leaving:
    case Kind::closed:
      return {.kind = ClientScreenKind::defaultView, .branch = "default"};
  }
  return {.kind = ClientScreenKind::defaultView, .branch = "default"};
}

std::string_view screenName(ClientScreenKind kind) {
  switch (kind) {
    case ClientScreenKind::disconnected:
      return "disconnected";
    case ClientScreenKind::sessionEnded:
      return "sessionEnded";
    case ClientScreenKind::offline:
      return "offline";
    case ClientScreenKind::initial:
      return "initial";
    case ClientScreenKind::prompt:
      return "prompt";
    case ClientScreenKind::progress:
      return "progress";
    case ClientScreenKind::consent:
      return "consent";
    case ClientScreenKind::defaultView:
      return "default";
    case ClientScreenKind::session:
      return "session";
  }
  return "default";
}

std::string progressMessage(const ClientScreenChoice& choice,
                            const std::string& localized,
                            const std::string& defaultMessage,
                            const std::string& sessionPin) {
  if (choice.messageKey.empty())
    return defaultMessage;
  if (choice.messageShowsCode)
    return localized + " " + sessionPin + "...";
  return localized + "...";
}

ClientScreenTraits screenTraits(ClientScreenKind kind) {
  switch (kind) {
    case ClientScreenKind::progress:
    case ClientScreenKind::offline:
      return {WindowSizeOption::none(), false, false};
    case ClientScreenKind::prompt:
      return {WindowSizeOption::defaultSize(false), false, false};
    case ClientScreenKind::consent:
      return {WindowSizeOption::none(), false, true};
    case ClientScreenKind::disconnected:
      return {WindowSizeOption::none(), true, true};
    case ClientScreenKind::sessionEnded:
      return {WindowSizeOption::defaultSize(false), false, true};
    case ClientScreenKind::session:
      return {WindowSizeOption::customSize(kSessionWindowWidth, kSessionWindowHeight, true), true, true};
    case ClientScreenKind::initial:
    case ClientScreenKind::defaultView:
      return {WindowSizeOption::none(), false, false};
  }
  return {};
}

double titleBarHeight(bool hasMainWindow, double frameHeight, double contentHeight) {
  if (!hasMainWindow || frameHeight <= contentHeight)
    return kDefaultTitleBarHeight;
  return frameHeight - contentHeight;
}

SheetSize notificationSheetSize(double fittingWidth, double fittingHeight, bool highContrast) {
  if (fittingWidth > 1 && fittingHeight > 1)
    return {fittingWidth, fittingHeight};
  const double border = highContrast ? 6 : 0;
  return {360 + border, 270 + border};
}

}  // namespace orvanta
