#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "client/transport/channels/decode_result.h"

namespace orvanta {

// One shape of the technicians' drawing as the "whiteboard" channel carries it. `id` names the shape for a
// later replacement or removal; the overlay draws `path` with the stroke and fill attributes.
struct WhiteboardShapeMessage {
  std::string id;
  std::optional<std::string> shapeId;  // "shape_id"
  std::optional<std::string> type;
  bool fill = false;
  double fillOpacity = 0;
  std::optional<std::string> fillColor;
  double strokeWidth = 0;
  double strokeOpacity = 0;
  std::optional<std::string> strokeColor;
  std::optional<std::string> path;

  bool operator==(const WhiteboardShapeMessage&) const = default;

  // Required: "id", "fill", "fillOpacity", "strokeWidth", "strokeOpacity"; an optional key may be absent or
  // null; any present key of another JSON type fails.
  static DecodeResult<WhiteboardShapeMessage> fromJSON(const nlohmann::json& json);
  // The optional keys only when they hold a value.
  nlohmann::json toJSON() const;
};

}  // namespace orvanta
