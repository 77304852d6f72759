#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/framework/models/session_model.h"
#include "client/media/events/streaming_display.h"

// How the display selector lays out the desk of displays and who may choose: a scaled picture of the
// displays in their real arrangement, one tile per display, free of any toolkit. Frames are X screen pixels
// (origin top left, y down), so a display above another has the smaller y and its tile lies above.
namespace orvanta {

using DisplayRect = StreamingDisplay::Rect;

// The union of every display's frame, starting from the shared display's frame (the zero rectangle when
// none is shared).
DisplayRect displaysBoundingFrame(const std::vector<StreamingDisplay>& displays, uint32_t currentDisplayID);

// The scale that fits the bounding frame into W x H, halved when there is one display (so it does not fill
// the pane); 0 for an empty frame.
double thumbnailScale(double width, double height, const DisplayRect& bounds, std::size_t displayCount);

// The tile of a display at that scale, relative to the bounding frame's top left, and the offsets that centre
// the whole picture in W x H.
DisplayRect thumbnailTileRect(const DisplayRect& screen, const DisplayRect& bounds, double scale);
struct ThumbnailOffsets {
  double horizontal = 0;
  double vertical = 0;
  bool operator==(const ThumbnailOffsets&) const = default;
};
ThumbnailOffsets thumbnailOffsets(double width, double height, const DisplayRect& bounds, double scale);

// Whether the user may choose the shared display: not when the session leaves the choice to the technician.
bool userCanSelectScreen(const std::optional<SessionModel>& session);

// The names of the technicians present, joined by ", " in the order of their ids.
std::string viewersString(const std::optional<SessionModel>& session);

// A tap or Space on a tile chooses its display unless it is already chosen or the user may not choose.
constexpr bool tileSelectionSends(bool selected, bool userCanSelect) {
  return !selected && userCanSelect;
}

// A tile's outline: thick in the border colour while hovered or chosen, thin and grey otherwise. Hovering
// counts only while the user may choose.
struct TileOutline {
  double width = 1;
  bool highlighted = false;
  bool operator==(const TileOutline&) const = default;
};
TileOutline tileOutline(bool hovered, bool selected, bool userCanSelect);

}  // namespace orvanta
