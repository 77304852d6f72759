#include "client/ui/dialogs/dialog_rules.h"

#include <utility>

namespace orvanta {

std::string infoIconName(AppNotification::NotificationType type) {
  return type == AppNotification::NotificationType::error ? "multiply.circle" : "info.circle.fill";
}

double lowerPanelHeight(double dialogHeight, bool withDeleteCheckbox) {
  return dialogHeight * (withDeleteCheckbox ? 0.45 : 0.4);
}

bool panelsDragWindow(AppNotification::PresentationType presentation) {
  return presentation == AppNotification::PresentationType::nonModal;
}

ProxyCredentialsAnswer proxyPromptAnswer(bool save, std::string user, std::string password) {
  if (!save)
    return {};
  return {true, std::move(user), std::move(password)};
}

ButtonRoles certWarningButtonRoles(CertWarningButton button, bool certificateAccepted) {
  const std::string kind = button == CertWarningButton::cancel ? "Secondary" : "Attention";
  const std::string state = certificateAccepted ? "" : "Disabled";
  return {"button" + kind + state, "onButton" + kind + state, "button" + kind + state + "Border"};
}

std::optional<bool> certWarningAnswer(CertWarningButton button, bool certificateAccepted) {
  if (button == CertWarningButton::cancel)
    return false;
  if (!certificateAccepted)
    return std::nullopt;
  return true;
}

std::string certWarningMessage(std::string_view issuer, const Localize& localize) {
  return localize("CertWarning") + "\n\n" + localize("CertIssuer") + ": " + std::string(issuer) + "\n\n" +
         localize("AreYouSureContinue");
}

}  // namespace orvanta
