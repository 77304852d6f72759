#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// The dialog that offers to remove other installed copies of the client: measures, row texts, the folder a
// row's reveal button opens, and its two buttons. The dialog only answers; the application loop finds and
// removes the copies.
struct RemovalDialogMetrics {
  static constexpr double kMinWidth = 360;
  static constexpr double kIdealWidth = 480;
  static constexpr double kMinHeight = 360;
  static constexpr double kMaxHeight = 620;
  static constexpr double kCornerRadius = 13;
  static constexpr double kBorderWidth = 2;
  static constexpr double kBorderInset = 1;
  static constexpr double kIconSize = 32;
  static constexpr double kIconSpaceAbove = 20;
  static constexpr double kListSpacing = 20;
  static constexpr double kListSpaceBelow = 10;
  static constexpr double kSideMargin = 20;
  static constexpr double kRevealIconSize = 12;
  static constexpr double kButtonSpacing = 50;
  static constexpr double kButtonAreaSideMargin = 40;
  static constexpr double kButtonAreaVerticalMargin = 20;
  static constexpr double kButtonLabelWidth = 90;
  static constexpr double kButtonFontSize = 14;
  static constexpr double kButtonHorizontalPadding = 10;
  static constexpr double kButtonVerticalPadding = 8;
  static constexpr double kButtonCornerRadius = 6;
};

// The most the dialog may be high: 90 % of the visible height of the screen it shows on, within 360...620;
// 360 when that height is unknown.
double removalDialogMaxHeight(std::optional<double> visibleScreenHeight);

// "3. /opt/orvanta/Orvanta" for the row at index 2: rows count from 1.
std::string removalRowText(std::size_t index, std::string_view path);

// The folder that holds the copy at `path` (the copy itself is never opened). Only absolute paths name a
// folder; anything else gives none and the reveal button does nothing.
std::optional<std::string> removalRevealFolder(std::string_view path);

struct RemovalDialogButton {
  bool remove = false;
  std::string_view key;
  std::string_view hintKey;
  // Colour roles of the label's text, its background and its high-contrast border.
  std::string_view textRole;
  std::string_view backgroundRole;
  std::string_view borderRole;
  // "Escape" or "Return": the same in every case, whatever the request's default.
  std::string_view shortcut;
};

// Cancel, then Remove, in the row's order.
const std::array<RemovalDialogButton, 2>& removalDialogButtons();

}  // namespace orvanta
