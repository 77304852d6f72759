#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/synchronized.h"
#include "recorder/accessibility/screen_layout.h"

namespace kestrix {

// The shared display's rectangle in both screen spaces, taken when the display was set.
struct BoundsSnapshot {
  std::optional<uint32_t> sharedDisplayID;
  std::optional<ScreenRect> mouseBounds;          // window system's space
  std::optional<ScreenRect> accessibilityBounds;  // accessibility space
  bool operator==(const BoundsSnapshot&) const = default;
};

// Restricts recording to the display the client shares: input locations outside it and elements whose frame
// does not touch it are left out. Without a shared display everything passes. The rectangles are taken once
// per `setSharedDisplay`; a later change of the layout is not followed until the display is set again.
// Thread-safe: the snapshot is read and written whole under its own lock and compared outside it.
class OVSharedDisplayFilter {
 public:
  // `layout` may be empty: then no display matches and a set display lets nothing through.
  explicit OVSharedDisplayFilter(std::shared_ptr<const ScreenLayout> layout);

  // 0 clears the restriction; any other id is a display of the display list.
  void setSharedDisplay(uint32_t displayID);
  void clear();

  std::optional<uint32_t> sharedDisplayID() const;
  bool isFilteringEnabled() const;
  BoundsSnapshot snapshot() const;

  // A location in the window system's space.
  bool shouldLogMouseLocation(double x, double y) const;
  // An element's frame in the accessibility space; an empty frame is refused while a display is set.
  bool shouldLogAccessibilityRect(const ScreenRect& rect) const;

  static bool shouldLogMouseLocation(const BoundsSnapshot& snapshot, double x, double y);
  static bool shouldLogAccessibilityRect(const BoundsSnapshot& snapshot, const ScreenRect& rect);

  static std::optional<Screen> screen(const std::vector<Screen>& screens, uint32_t displayID);
  // An unknown display gives zero rectangles, which refuse every location and element.
  static BoundsSnapshot makeSnapshot(const std::vector<Screen>& screens, uint32_t displayID);

 private:
  const std::shared_ptr<const ScreenLayout> layout_;
  orvanta::Synchronized<BoundsSnapshot> snapshot_;
};

}  // namespace kestrix
