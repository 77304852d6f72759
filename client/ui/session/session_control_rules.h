#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "client/framework/models/session_window_view_mode.h"

namespace orvanta {

// Colours are named by their palette roles (OVColors), so the views draw them from the current palette.

// The radio row: a destructive row is drawn in the danger colour throughout; otherwise the ring is the
// border colour until selected, then the text colour.
struct RadioButtonRoles {
  std::string_view label;
  std::string_view ring;
  std::string_view dot;
  bool operator==(const RadioButtonRoles&) const = default;
};
RadioButtonRoles radioButtonRoles(bool isSelected, bool isDestructive);

// The agent indicator of the status bar's icon row, for n technicians in the session.
struct AgentIndicator {
  std::string_view iconRole;
  std::string_view textKey;
  // The count badge from two technicians on.
  std::optional<std::string> badgeText;
  bool operator==(const AgentIndicator&) const = default;
};
AgentIndicator agentIndicator(int viewersCount);
// The indicator's tool-tip and VoiceOver text: the translated key, with every "%@" replaced by the count.
std::string agentIndicatorText(const std::string& localized, int viewersCount);

// The session screen's main area: the navigation with its panes, or the transfer list alone.
enum class SessionMainArea { navigation, fileTransferOnly };
SessionMainArea sessionMainArea(SessionWindowViewMode mode);

// The navigation entries' texts.
enum class NavigationItemType { home, fileTransfer, displaySelector };
struct NavigationItemTexts {
  std::string_view titleKey;
  std::string_view hintKey;
  bool operator==(const NavigationItemTexts&) const = default;
};
NavigationItemTexts navigationItemTexts(NavigationItemType type);
// The entry the application-wide "SwitchToChatTab" / "SwitchToFileTransferTab" notifications select.
std::optional<NavigationItemType> navigationTargetOf(std::string_view notificationName);

inline constexpr std::string_view kSwitchToChatTab = "SwitchToChatTab";
inline constexpr std::string_view kSwitchToFileTransferTab = "SwitchToFileTransferTab";

}  // namespace orvanta
