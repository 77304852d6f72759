#include "client/transport/channels/whiteboard_shape_message.h"

#include "client/transport/channels/json_record_reader.h"

namespace orvanta {

DecodeResult<WhiteboardShapeMessage> WhiteboardShapeMessage::fromJSON(const nlohmann::json& json) {
  JsonRecordReader reader(json);
  WhiteboardShapeMessage shape;
  shape.id = reader.string("id");
  shape.shapeId = reader.optionalString("shape_id");
  shape.type = reader.optionalString("type");
  shape.fill = reader.boolean("fill");
  shape.fillOpacity = reader.number("fillOpacity");
  shape.fillColor = reader.optionalString("fillColor");
  shape.strokeWidth = reader.number("strokeWidth");
  shape.strokeOpacity = reader.number("strokeOpacity");
  shape.strokeColor = reader.optionalString("strokeColor");
  shape.path = reader.optionalString("path");
  if (!reader.ok())
    return {std::nullopt, *reader.error()};
  return {shape, {}};
}

nlohmann::json WhiteboardShapeMessage::toJSON() const {
  nlohmann::json json{{"id", id},
                      {"fill", fill},
                      {"fillOpacity", fillOpacity},
                      {"strokeWidth", strokeWidth},
                      {"strokeOpacity", strokeOpacity}};
  auto put = [&json](const char* key, const std::optional<std::string>& value) {
    if (value)
      json[key] = *value;
  };
  put("shape_id", shapeId);
  put("type", type);
  put("fillColor", fillColor);
  put("strokeColor", strokeColor);
  put("path", path);
  return json;
}

}  // namespace orvanta
