#include "client/ui/session/client_screens.h"

namespace orvanta {

ClientScreenChoice clientScreenFor(const ClientModel::ClientState& state) {
  using Kind = ClientModel::ClientState::Kind;
  switch (state.kind()) {
    case Kind::autoclosing:
    case Kind::disconnected:
      return {ClientScreenKind::disconnected, "disconnected"};
    case Kind::sessionEnded:
      return {ClientScreenKind::sessionEnded, "sessionEnded"};
    case Kind::offline:
      return {ClientScreenKind::offline, "offline"};
    case Kind::initial:
      return {ClientScreenKind::initial, "initial"};
    case Kind::prompting:
      return {ClientScreenKind::prompt, "prompt"};
    case Kind::discovering:
      return {ClientScreenKind::progress, "discovering", "FetchingSession", true};
    case Kind::authorizing:
      return {ClientScreenKind::consent, "consent", "", false, true};
    case Kind::validatingDevice:
      return {ClientScreenKind::progress, "validatingDevice"};
    case Kind::connecting:
      return {ClientScreenKind::progress, "connecting"};
    case Kind::disconnecting:
      return {ClientScreenKind::progress, "disconnecting", "Disconnecting"};
    case Kind::connected:
    case Kind::confirmEndSession:
      return {ClientScreenKind::session, "session"};
    case Kind::permissionsAllowed:
    case Kind::permissionsDenied:
    case Kind::leaving:
    case Kind::closed:
      return {ClientScreenKind::defaultView, "default"};
  }
  return {ClientScreenKind::defaultView, "default"};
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
