#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "client/update/update_window.h"

namespace orvanta {

// The buttons of the update window, by what they do.
enum class UpdateButtonRole { skip, later, install, close, ok };

enum class UpdateButtonStyle { gray, highlighted };

// One button of a screen: its text key, the fixed width of its label frame and its style.
struct UpdateButtonLayout {
  UpdateButtonRole role = UpdateButtonRole::ok;
  std::string_view key;
  int labelWidth = 0;
  UpdateButtonStyle style = UpdateButtonStyle::gray;
  // A flexible space stands between this button and the next (the skip button stands apart at the left).
  bool spaceAfter = false;
};

// What a state shows: its least size, its background role, the flexible space under the texts, the button row.
struct UpdateViewLayout {
  int minWidth = 400;
  int minHeight = 200;
  // "window" or "brand": the colour role behind the whole view (the header is always on "brand").
  std::string_view background;
  bool headerSpacer = false;
  bool buttonRow = false;
  std::vector<UpdateButtonLayout> buttons;
};

// Fixed measures of the view and its buttons.
struct UpdateViewMetrics {
  static constexpr int kButtonHeight = 30;
  static constexpr int kButtonCornerRadius = 6;
  static constexpr int kHighContrastBorderWidth = 1;
  static constexpr int kButtonSpacing = 20;
  static constexpr int kTitleFontSize = 32;
  static constexpr int kTitleSpaceAbove = 20;
  static constexpr int kTitleSpaceBelow = 10;
  static constexpr int kCornerRadius = 13;
  static constexpr int kBorderWidth = 1;
  static constexpr int kBorderInset = 1;
};

UpdateViewLayout updateViewLayout(AppUpdaterState state);

// What pressing a button (click or Space) does: which of the screen's actions runs first, then which choice
// is reported; the OK button of an error reports none.
struct UpdateButtonPress {
  enum class Action { skip, later, action };
  Action runs = Action::action;
  std::optional<platform::update::UpdateChoice> choice;
};

UpdateButtonPress updateButtonPress(UpdateButtonRole role);

// Runs a press against a screen: the action when the screen has one, then the choice when there is one and
// the screen takes choices. A role the screen's state does not show does nothing (a stale view can't answer
// for the next screen), and the answer is `false`. The screen is taken by value: an action may replace the
// window's screen while it runs.
bool pressUpdateButton(AppUpdaterScreen screen, UpdateButtonRole role);

std::string_view updateButtonRoleName(UpdateButtonRole role);
std::optional<UpdateButtonRole> updateButtonRoleFromName(std::string_view name);

}  // namespace orvanta
