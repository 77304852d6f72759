#include "recorder/filters/ov_shared_display_filter.h"

namespace kestrix {

OVSharedDisplayFilter::OVSharedDisplayFilter(std::shared_ptr<const ScreenLayout> layout)
    : layout_(std::move(layout)) {}

void OVSharedDisplayFilter::setSharedDisplay(uint32_t displayID) {
  if (displayID == 0) {
    clear();
    return;
  }
  // The display list is asked before the lock is taken: it may wait for the X server.
  auto screens = layout_ ? layout_->screens() : std::vector<Screen>{};
  snapshot_.set(makeSnapshot(screens, displayID));
}

void OVSharedDisplayFilter::clear() {
  snapshot_.set({});
}

std::optional<uint32_t> OVSharedDisplayFilter::sharedDisplayID() const {
  return snapshot_.get().sharedDisplayID;
}

bool OVSharedDisplayFilter::isFilteringEnabled() const {
  return sharedDisplayID().has_value();
}

BoundsSnapshot OVSharedDisplayFilter::snapshot() const {
  return snapshot_.get();
}

bool OVSharedDisplayFilter::shouldLogMouseLocation(double x, double y) const {
  return shouldLogMouseLocation(snapshot(), x, y);
}

bool OVSharedDisplayFilter::shouldLogAccessibilityRect(const ScreenRect& rect) const {
  return shouldLogAccessibilityRect(snapshot(), rect);
}

bool OVSharedDisplayFilter::shouldLogMouseLocation(const BoundsSnapshot& snapshot, double x, double y) {
  return !snapshot.mouseBounds || snapshot.mouseBounds->contains(x, y);
}

bool OVSharedDisplayFilter::shouldLogAccessibilityRect(const BoundsSnapshot& snapshot,
                                                       const ScreenRect& rect) {
  if (!snapshot.accessibilityBounds)
    return true;
  return !rect.isEmpty() && rect.intersects(*snapshot.accessibilityBounds);
}

std::optional<Screen> OVSharedDisplayFilter::screen(const std::vector<Screen>& screens, uint32_t displayID) {
  for (const auto& candidate : screens) {
    if (candidate.displayID == displayID)
      return candidate;
  }
  return std::nullopt;
}

BoundsSnapshot OVSharedDisplayFilter::makeSnapshot(const std::vector<Screen>& screens, uint32_t displayID) {
  BoundsSnapshot snapshot;
  snapshot.sharedDisplayID = displayID;
  snapshot.mouseBounds = ScreenRect{};
  snapshot.accessibilityBounds = ScreenRect{};
  auto found = screen(screens, displayID);
  if (found && found->frame.width > 0 && found->frame.height > 0) {
    snapshot.mouseBounds = found->frame;
    snapshot.accessibilityBounds = ScreenLayout::accessibilityRect(screens, found->frame);
  }
  return snapshot;
}

}  // namespace kestrix
