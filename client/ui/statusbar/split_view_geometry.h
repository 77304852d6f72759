#pragma once

#include <optional>

namespace orvanta {

// The two-pane container of the home pane: an upper pane, a divider that can be dragged, and a lower pane
// that collapses to a fixed height. Positions are the upper pane's share of the height H.
struct SplitViewGeometry {
  double collapsedViewHeight = 40;
  double minimumDividerPosition = 0.3;
  double uncollapsedDividerPosition = 0.5;
  double tabButtonWidth = 40;
  double tabButtonHeight = 12;
  double tabButtonRightMargin = 30;
  double tabButtonBorderWidth = 1;
  double dividerInteractiveHeight = 8;

  // (H - collapsed height) / H; 0 for a view without height.
  double collapsedPosition(double height) const;
};

struct SplitViewState {
  bool collapsed = false;
  std::optional<double> dividerPosition;
  bool isDragging = false;

  bool operator==(const SplitViewState&) const = default;
};

// The position in use: the stored one, else the collapsed or the expanded default.
double currentDividerPosition(const SplitViewGeometry& geometry, const SplitViewState& state, double height);

// The collapsed divider line in three pieces: up to the tab button, under it (4 border widths wider and
// clear while the button has focus), and the margin to the right edge.
struct DividerSegments {
  double before = 0;
  double underButton = 0;
  double after = 0;
};
DividerSegments collapsedDividerSegments(const SplitViewGeometry& geometry, double width, bool buttonFocused);

// A drag of the divider moved by `translation` points (measured from where the divider is now).
SplitViewState dividerDragged(const SplitViewGeometry& geometry,
                              SplitViewState state,
                              double translation,
                              double height);
// The end of a drag. `clearDraggingLater` asks the view to clear `isDragging` 0.25 s later (a collapsed pane
// dragged open keeps its position through the change of `collapsed`).
struct DragEnd {
  SplitViewState state;
  bool clearDraggingLater = false;
};
DragEnd dividerDragEnded(const SplitViewGeometry& geometry, SplitViewState state, double height);

// `collapsed` changed (by the parent, a button or a drag); a running drag keeps its position.
SplitViewState collapsedChanged(const SplitViewGeometry& geometry, SplitViewState state, bool previous);
// The view appears, or the main window is presented: a collapsed pane keeps exactly its collapsed height.
SplitViewState splitViewAppeared(const SplitViewGeometry& geometry, SplitViewState state, double height);
SplitViewState mainWindowPresented(const SplitViewGeometry& geometry, SplitViewState state, double height);
// The tab button on the collapsed bar, and the one on the expanded pane's edge (which forgets the position).
SplitViewState collapsedTabPressed(SplitViewState state);
SplitViewState expandedTabPressed(SplitViewState state);

}  // namespace orvanta
