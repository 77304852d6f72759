#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tarsel {

// The uninstall confirmation and its two result alerts as plain rules: texts, sizes, the buttons' styles and
// what each button and key does. The QML views only draw what these give.

// The neutral (gray) and the emphasised (highlighted) button look.
enum class UninstallButtonStyle { gray, highlighted };
// What a button or key of the confirmation does.
enum class UninstallChoice { close, uninstall };

struct UninstallButton {
  std::string_view label;
  UninstallButtonStyle style;
  // The label's frame; the button adds the toolkit's default space left and right of it.
  double labelWidth = 0;
  double labelHeight = 0;
  UninstallChoice choice;
};

struct UninstallConfirmationLayout {
  std::string_view title;
  std::string_view message;
  // In row order: the first left of the flexible space, the second right of it.
  std::array<UninstallButton, 2> buttons;
  double minWidth = 0;
  double minHeight = 0;
  double titleFontSize = 0;
  double titleSpaceAbove = 0;
  double titleSpaceBelow = 0;
  double buttonSpacing = 0;
  // The toolkit's default space: around the button row, beside the message and beside each label.
  double defaultSpace = 0;
};

UninstallConfirmationLayout uninstallConfirmationLayout();

// The keys a dialog of the uninstaller reacts to.
enum class DialogKey { escape, returnKey, enter, space, other };

// Escape closes the confirmation (nothing is removed). No key alone uninstalls: Return and Enter do nothing,
// Space only presses the focused button (the button's own handling).
std::optional<UninstallChoice> confirmationKeyChoice(DialogKey key);

enum class UninstallResult { failed, uninstalled };

struct UninstallAlertContent {
  std::string message;
  std::string_view button;
  // Closing the success alert ends the agent; the failure alert leaves it running.
  bool quitsWhenClosed = false;
};

// Both alerts show the application's icon beside the message. The failure alert shows `failureMessage`; the success alert its own text.
UninstallAlertContent uninstallAlertContent(UninstallResult result, std::string failureMessage = {});

// The alert's one button is its default and its cancel button: Return, Enter and Escape close it.
bool alertKeyCloses(DialogKey key);

}  // namespace tarsel
