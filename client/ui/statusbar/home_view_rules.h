#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/framework/models/session_model.h"

namespace orvanta {

// The rules of the navigation entries, the home pane and the brief log view.

// Background and icon/title colour roles of a navigation entry: selected wins over the pointer.
struct NavigationItemRoles {
  std::string background;
  std::string foreground;
  bool operator==(const NavigationItemRoles&) const = default;
};
NavigationItemRoles navigationItemRoles(bool selected, bool hovered);

// The chat pane shows above the log only while the session runs (pausing, resuming, started, paused).
bool homeShowsChatPane(SessionModel::SessionState::Kind state);
// The pane's background: the log's while collapsed, the opened toggle's otherwise.
std::string homeBackgroundRole(bool collapsed);

// The collapsed log shows the newest line, or nothing.
std::string briefLogCollapsedText(const std::vector<std::string>& messages);
// The expanded log follows new lines while the visible area's bottom is not above the content's bottom.
bool briefLogFollows(double contentBottom, double visibleBottom);
// The jump-to-bottom button shows only while expanded and not following.
bool briefLogShowsJumpButton(bool collapsed, bool autoScroll);

}  // namespace orvanta
