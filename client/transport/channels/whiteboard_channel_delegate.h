#pragma once

#include <string>

namespace orvanta {

struct WhiteboardShapeMessage;

// The whiteboard controller as the "whiteboard" channel feeds it. Called directly on the socket queue; the
// controller moves the drawing to the main queue itself.
class WhiteboardChannelDelegate {
 public:
  virtual ~WhiteboardChannelDelegate() = default;

  // Shows the overlay on the shared display and adds or replaces the shape.
  virtual void didReceiveShapes(const WhiteboardShapeMessage& shape) = 0;
  virtual void didRemoveShape(const std::string& identifier) = 0;
};

}  // namespace orvanta
