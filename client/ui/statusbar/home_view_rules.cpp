#include "client/ui/statusbar/home_view_rules.h"

namespace orvanta {

NavigationItemRoles navigationItemRoles(bool selected, bool hovered) {
  if (selected)
    return {"navigationSelected", "onNavigationSelected"};
  if (hovered)
    return {"navigationHover", "onNavigationHover"};
  return {"navigation", "onNavigation"};
}

bool homeShowsChatPane(SessionModel::SessionState::Kind state) {
  using Kind = SessionModel::SessionState::Kind;
  return state == Kind::pausing || state == Kind::resuming || state == Kind::started || state == Kind::paused;
}

std::string homeBackgroundRole(bool collapsed) {
  return collapsed ? "logViewerBackground" : "logViewToggleOpened";
}

std::string briefLogCollapsedText(const std::vector<std::string>& messages) {
  return messages.empty() ? std::string() : messages.back();
}

bool briefLogFollows(double contentBottom, double visibleBottom) {
  // Above means a smaller y: the user looks at earlier lines.
  return !(visibleBottom < contentBottom);
}

bool briefLogShowsJumpButton(bool collapsed, bool autoScroll) {
  return !collapsed && !autoScroll;
}

}  // namespace orvanta
