#include "client/collaboration/whiteboard_canvas.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

bool WhiteboardCanvas::addShape(const WhiteboardShapeMessage& shape) {
  if (!shape.path)
    return false;
  auto parsed = parsePathData(*shape.path);
  if (!parsed)
    return false;
  Layer layer;
  layer.id = shape.id;
  layer.path = translatedIntoDisplay(*parsed, displayFrame_);
  // At least one pixel wide; a width that is not a number draws one pixel wide too.
  layer.lineWidth = std::isnan(shape.strokeWidth) ? 1.0 : std::max(shape.strokeWidth, 1.0);
  if (auto stroke = colorFromNameOrHex(shape.strokeColor, palette_))
    layer.stroke = stroke->withAlpha(shape.strokeOpacity);
  else
    layer.stroke = palette_.red().withAlpha(shape.strokeOpacity);
  if (shape.fill) {
    if (auto fill = colorFromNameOrHex(shape.fillColor, palette_))
      layer.fill = fill->withAlpha(shape.fillOpacity);
  }
  auto existing =
      std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.id == shape.id; });
  if (existing != layers_.end()) {
    *existing = std::move(layer);
    return true;
  }
  if (layers_.size() >= kMaximumLayers)
    layers_.erase(layers_.begin());
  layers_.push_back(std::move(layer));
  return true;
}

bool WhiteboardCanvas::removeShape(const std::string& id) {
  auto existing = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.id == id; });
  if (existing == layers_.end())
    return false;
  layers_.erase(existing);
  return true;
}

const WhiteboardCanvas::Layer* WhiteboardCanvas::layer(const std::string& id) const {
  auto existing = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.id == id; });
  return existing == layers_.end() ? nullptr : &*existing;
}

}  // namespace orvanta
