#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "client/ui/dialogs/consent_rules.h"
#include "client/notifications/app_notification.h"

namespace orvanta {

// The rules of the notification dialogs (yes/no, information, end of session, proxy credentials, certificate
// warning) that the views only draw.

// The symbol of an information dialog: a cross for errors, an "i" for everything else.
std::string infoIconName(AppNotification::NotificationType type);

// The lower panel's height in a dialog of `dialogHeight`: 40 %, or 45 % while the end-session dialog offers
// its delete-files box.
double lowerPanelHeight(double dialogHeight, bool withDeleteCheckbox);

// Only a non-modal dialog's window can be dragged by its panels.
bool panelsDragWindow(AppNotification::PresentationType presentation);

// The proxy prompt's answer: Save gives the texts exactly as typed (even empty ones); Cancel gives two empty
// texts whatever was typed, so nothing typed leaves the prompt.
struct ProxyCredentialsAnswer {
  bool ok = false;
  std::string user;
  std::string password;
  bool operator==(const ProxyCredentialsAnswer&) const = default;
};
ProxyCredentialsAnswer proxyPromptAnswer(bool save, std::string user, std::string password);

// The certificate warning's buttons: Continue is usable only while the box accepting the certificate is
// ticked; Cancel always is. Their colours (palette roles) follow the box.
enum class CertWarningButton { cancel, proceed };
struct ButtonRoles {
  std::string background;
  std::string label;
  std::string border;  // drawn under high contrast only
  bool operator==(const ButtonRoles&) const = default;
};
ButtonRoles certWarningButtonRoles(CertWarningButton button, bool certificateAccepted);
// The answer of a press (click, its key or Space on it): none for Continue while the box is clear.
std::optional<bool> certWarningAnswer(CertWarningButton button, bool certificateAccepted);

// The warning the client loop asks about an untrusted server certificate: three paragraphs.
std::string certWarningMessage(std::string_view issuer, const Localize& localize);

}  // namespace orvanta
