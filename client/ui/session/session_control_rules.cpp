#include "client/ui/session/session_control_rules.h"

namespace orvanta {

RadioButtonRoles radioButtonRoles(bool isSelected, bool isDestructive) {
  const std::string_view label = isDestructive ? "onWindowDanger" : "onWindow";
  std::string_view ring = label;
  if (!isSelected)
    ring = isDestructive ? "onWindowDanger" : "checkboxBorderActive";
  return {label, ring, label};
}

AgentIndicator agentIndicator(int viewersCount) {
  AgentIndicator indicator;
  indicator.iconRole = viewersCount != 0 ? "onWindowGrayIconActive" : "onWindowGrayIcon";
  if (viewersCount == 0)
    indicator.textKey = "statusbar-tooltip-no-agents";
  else if (viewersCount == 1)
    indicator.textKey = "statusbar-tooltip-agent-connected";
  else
    indicator.textKey = "statusbar-tooltip-multiple-agents";
  if (viewersCount >= 2)
    indicator.badgeText = std::to_string(viewersCount);
  return indicator;
}

std::string agentIndicatorText(const std::string& localized, int viewersCount) {
  std::string text = localized;
  const std::string count = std::to_string(viewersCount);
  for (auto at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + count.size()))
    text.replace(at, 2, count);
  return text;
}

SessionMainArea sessionMainArea(SessionWindowViewMode mode) {
  return mode == SessionWindowViewMode::onlyFileTrasfer ? SessionMainArea::fileTransferOnly
                                                        : SessionMainArea::navigation;
}

NavigationItemTexts navigationItemTexts(NavigationItemType type) {
  switch (type) {
    case NavigationItemType::home:
      return {"HomeNavigationItem", "HomeNavigationItemAccessibilityHint"};
    case NavigationItemType::fileTransfer:
      return {"FilesNavigationItem", "FilesNavigationItemAccessibilityHint"};
    case NavigationItemType::displaySelector:
      return {"ScreenNavigationItem", "ScreenNavigationItemAccessibilityHint"};
  }
  return {};
}

std::optional<NavigationItemType> navigationTargetOf(std::string_view notificationName) {
  if (notificationName == kSwitchToChatTab)
    return NavigationItemType::home;
  if (notificationName == kSwitchToFileTransferTab)
    return NavigationItemType::fileTransfer;
  return std::nullopt;
}

}  // namespace orvanta
