#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/collaboration/annotation_colors.h"
#include "client/collaboration/path_data.h"
#include "client/transport/channels/whiteboard_shape_message.h"

namespace orvanta {

// What the whiteboard overlay draws: one layer per shape identifier, in the order the shapes first came
// (later above earlier). A shape sent again updates its layer in place. A technician can send shapes without
// end: beyond `kMaximumLayers` the oldest layer goes. Main thread.
class WhiteboardCanvas final {
 public:
  static constexpr std::size_t kMaximumLayers = 1000;

  struct Layer {
    std::string id;
    Path path;  // in the overlay's coordinates (top-left origin)
    double lineWidth = 1;
    AnnotationColor stroke;
    std::optional<AnnotationColor> fill;
    bool operator==(const Layer&) const = default;
  };

  explicit WhiteboardCanvas(const AnnotationPalette& palette) : palette_(palette) {}

  // The frame of the display the overlay covers (desktop coordinates).
  void setDisplayFrame(std::optional<PathRect> frame) { displayFrame_ = frame; }
  const std::optional<PathRect>& displayFrame() const { return displayFrame_; }

  // Adds or updates the shape's layer; a shape without path text, or whose text holds no token, changes
  // nothing. Returns whether a layer changed.
  bool addShape(const WhiteboardShapeMessage& shape);
  bool removeShape(const std::string& id);
  void removeAllShapes() { layers_.clear(); }

  const std::vector<Layer>& layers() const { return layers_; }
  const Layer* layer(const std::string& id) const;

 private:
  const AnnotationPalette& palette_;
  std::optional<PathRect> displayFrame_;
  std::vector<Layer> layers_;
};

}  // namespace orvanta
