#include "client/ui/statusbar/split_view_geometry.h"

#include <algorithm>

namespace orvanta {

double SplitViewGeometry::collapsedPosition(double height) const {
  if (height <= 0)
    return 0;
  return (height - collapsedViewHeight) / height;
}

double currentDividerPosition(const SplitViewGeometry& geometry, const SplitViewState& state, double height) {
  if (state.dividerPosition)
    return *state.dividerPosition;
  return state.collapsed ? geometry.collapsedPosition(height) : geometry.uncollapsedDividerPosition;
}

DividerSegments collapsedDividerSegments(const SplitViewGeometry& geometry,
                                         double width,
                                         bool buttonFocused) {
  const double b = geometry.tabButtonBorderWidth;
  const double t = geometry.tabButtonWidth;
  const double m = geometry.tabButtonRightMargin;
  return {width - (t + m - (buttonFocused ? b - 2 : b)), t + (buttonFocused ? 2 : -2) * b, m + b};
}

SplitViewState dividerDragged(const SplitViewGeometry& geometry,
                              SplitViewState state,
                              double translation,
                              double height) {
  if (height <= 0)
    return state;
  state.isDragging = true;
  const double moved = currentDividerPosition(geometry, state, height) + translation / height;
  state.dividerPosition =
      std::min(std::max(moved, geometry.minimumDividerPosition), geometry.collapsedPosition(height));
  return state;
}

DragEnd dividerDragEnded(const SplitViewGeometry& geometry, SplitViewState state, double height) {
  const double position = currentDividerPosition(geometry, state, height);
  const double collapsedAt = geometry.collapsedPosition(height);
  if (position < collapsedAt && state.collapsed) {
    state.collapsed = false;
    return {state, true};
  }
  if (position >= collapsedAt && !state.collapsed) {
    state.isDragging = false;
    state.collapsed = true;
  }
  return {state, false};
}

SplitViewState collapsedChanged(const SplitViewGeometry& geometry, SplitViewState state, bool previous) {
  if (state.isDragging || state.collapsed == previous)
    return state;
  if (state.collapsed)
    state.dividerPosition.reset();
  else
    state.dividerPosition = geometry.uncollapsedDividerPosition;
  return state;
}

SplitViewState splitViewAppeared(const SplitViewGeometry& geometry, SplitViewState state, double height) {
  if (state.collapsed)
    state.dividerPosition = geometry.collapsedPosition(height);
  else if (!state.dividerPosition)
    state.dividerPosition = geometry.uncollapsedDividerPosition;
  return state;
}

SplitViewState mainWindowPresented(const SplitViewGeometry& geometry, SplitViewState state, double height) {
  if (state.collapsed)
    state.dividerPosition = geometry.collapsedPosition(height);
  return state;
}

SplitViewState collapsedTabPressed(SplitViewState state) {
  state.collapsed = !state.collapsed;
  return state;
}

SplitViewState expandedTabPressed(SplitViewState state) {
  state.dividerPosition.reset();
  state.collapsed = !state.collapsed;
  return state;
}

}  // namespace orvanta
