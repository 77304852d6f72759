#include "agent/ui/uninstall_view_rules.h"

#include "agent/ui/tarsel_uninstaller.h"

namespace tarsel {

UninstallConfirmationLayout uninstallConfirmationLayout() {
  UninstallConfirmationLayout layout;
  layout.title = TarselUninstaller::kTitle;
  layout.message = TarselUninstaller::kQuestion;
  layout.buttons = {UninstallButton{"Close", UninstallButtonStyle::gray, 100, 30, UninstallChoice::close},
                    UninstallButton{"YES, Uninstall", UninstallButtonStyle::highlighted, 130, 30,
                                    UninstallChoice::uninstall}};
  layout.minWidth = 400;
  layout.minHeight = 200;
  layout.titleFontSize = 32;
  layout.titleSpaceAbove = 20;
  layout.titleSpaceBelow = 10;
  layout.buttonSpacing = 20;
  layout.defaultSpace = 16;
  return layout;
}

std::optional<UninstallChoice> confirmationKeyChoice(DialogKey key) {
  // Removing the agent takes a deliberate press of its button; leaving is always one key away.
  if (key == DialogKey::escape)
    return UninstallChoice::close;
  return std::nullopt;
}

UninstallAlertContent uninstallAlertContent(UninstallResult result, std::string failureMessage) {
  UninstallAlertContent content;
  content.button = "Close";
  if (result == UninstallResult::uninstalled) {
    content.message = TarselUninstaller::kSuccess;
    content.quitsWhenClosed = true;
  } else {
    content.message = std::move(failureMessage);
  }
  return content;
}

bool alertKeyCloses(DialogKey key) {
  return key == DialogKey::escape || key == DialogKey::returnKey || key == DialogKey::enter;
}

}  // namespace tarsel
