#pragma once

#include <optional>
#include <string>

#include "client/media/events/streaming_display.h"
#include "client/transport/channels/whiteboard_shape_message.h"

namespace orvanta {

// The whiteboard's overlay window as the whiteboard controller drives it. Main thread only.
class WhiteboardOverlayManaging {
 public:
  virtual ~WhiteboardOverlayManaging() = default;

  // Places the overlay on the display and brings it forward; without a display it is hidden and emptied.
  virtual void showOverlay(const std::optional<StreamingDisplay>& display) = 0;
  // Adds or updates the shape's layer; dropped while no display is known.
  virtual void drawShape(const WhiteboardShapeMessage& shape) = 0;
  virtual void removeShape(const std::string& id) = 0;
  virtual void clearShapes() = 0;
  // Hidden and emptied.
  virtual void hideOverlay() = 0;
  // The window goes; the next show or draw makes a new, empty one.
  virtual void closeOverlay() = 0;
};

}  // namespace orvanta
