#include "client/ui/statusbar/qt/status_bar_rules_object.h"

#include <algorithm>

#include "client/ui/collaboration/tab_button_clip_shapes.h"
#include "client/ui/statusbar/home_view_rules.h"
#include "client/ui/statusbar/split_view_geometry.h"

namespace orvanta {

namespace {

const SplitViewGeometry kSplit;

SplitViewState splitState(const QVariantMap& map) {
  SplitViewState state;
  state.collapsed = map.value("collapsed").toBool();
  const double position = map.value("dividerPosition", -1.0).toDouble();
  if (position >= 0)
    state.dividerPosition = position;
  state.isDragging = map.value("isDragging").toBool();
  return state;
}

QVariantMap splitMap(const SplitViewState& state) {
  return {{"collapsed", state.collapsed},
          {"dividerPosition", state.dividerPosition.value_or(-1.0)},
          {"isDragging", state.isDragging}};
}

}  // namespace

QVariantMap HomeRules::navigationItemRoles(bool selected, bool hovered) const {
  const auto roles = orvanta::navigationItemRoles(selected, hovered);
  return {{"background", QString::fromStdString(roles.background)},
          {"foreground", QString::fromStdString(roles.foreground)}};
}

bool HomeRules::showsChatPane(const QString& sessionState) const {
  using State = SessionModel::SessionState;
  // The states without payload, by the names the session view model gives them.
  for (const State& state :
       {State::notStarted(), State::initiating(), State::initiated(), State::joiningMeeting(),
        State::joinedMeeting(), State::pausing(), State::resuming(), State::started(), State::paused(),
        State::stopping(), State::leaving(), State::streamingStopped(), State::disconnected()}) {
    if (sessionState == QString::fromStdString(state.description()))
      return homeShowsChatPane(state.kind());
  }
  return false;
}

QString HomeRules::backgroundRole(bool collapsed) const {
  return QString::fromStdString(homeBackgroundRole(collapsed));
}

QString HomeRules::collapsedText(const QStringList& messages) const {
  return messages.isEmpty() ? QString() : messages.back();
}

bool HomeRules::follows(double contentBottom, double visibleBottom) const {
  return briefLogFollows(contentBottom, visibleBottom);
}

bool HomeRules::showsJumpButton(bool collapsed, bool autoScroll) const {
  return briefLogShowsJumpButton(collapsed, autoScroll);
}

double HomeRules::dividerPosition(const QVariantMap& state, double height) const {
  return currentDividerPosition(kSplit, splitState(state), height);
}

double HomeRules::collapsedPosition(double height) const {
  return kSplit.collapsedPosition(height);
}

QVariantMap HomeRules::dividerSegments(double width, bool buttonFocused) const {
  const auto segments = collapsedDividerSegments(kSplit, width, buttonFocused);
  return {{"before", segments.before}, {"underButton", segments.underButton}, {"after", segments.after}};
}

QVariantMap HomeRules::dividerDragged(const QVariantMap& state, double translation, double height) const {
  return splitMap(orvanta::dividerDragged(kSplit, splitState(state), translation, height));
}

QVariantMap HomeRules::dividerDragEnded(const QVariantMap& state, double height) const {
  const auto end = orvanta::dividerDragEnded(kSplit, splitState(state), height);
  QVariantMap map = splitMap(end.state);
  map.insert("clearDraggingLater", end.clearDraggingLater);
  return map;
}

QVariantMap HomeRules::collapsedChanged(const QVariantMap& state, bool previous) const {
  return splitMap(orvanta::collapsedChanged(kSplit, splitState(state), previous));
}

QVariantMap HomeRules::splitViewAppeared(const QVariantMap& state, double height) const {
  return splitMap(orvanta::splitViewAppeared(kSplit, splitState(state), height));
}

QVariantMap HomeRules::mainWindowPresented(const QVariantMap& state, double height) const {
  return splitMap(orvanta::mainWindowPresented(kSplit, splitState(state), height));
}

QVariantMap HomeRules::tabPressed(const QVariantMap& state, bool collapsedBar) const {
  const auto s = splitState(state);
  return splitMap(collapsedBar ? collapsedTabPressed(s) : expandedTabPressed(s));
}

QVariantMap HomeRules::tabButtonClip(bool up) const {
  const auto shapes = tabButtonClipShapes();
  const auto orientation = up ? TabButtonClipOrientation::up : TabButtonClipOrientation::down;
  const TabButtonClipShape& outer = shapes.clipShape.at(orientation);
  const TabButtonClipShape& inner = shapes.clipShapeInner.at(orientation);
  // The rounded corners of one shape share one radius.
  const auto radius = [](const TabButtonClipShape& shape) {
    return std::max({shape.topLeft, shape.topRight, shape.bottomRight, shape.bottomLeft});
  };
  return {{"radius", radius(outer)},
          {"corners", roundedCornerBits(outer)},
          {"innerRadius", radius(inner)},
          {"innerCorners", roundedCornerBits(inner)}};
}

}  // namespace orvanta
