#include "client/transport/channels/chat_message.h"

#include "client/transport/channels/json_record_reader.h"
#include "base/bounded_json.h"

namespace orvanta {

DecodeResult<ChatMessage> ChatMessage::fromJSON(const nlohmann::json& json) {
  JsonRecordReader outer(json);
  ChatMessage message;
  message.timestamp = outer.integer("ts");
  if (!outer.ok())
    return {std::nullopt, *outer.error()};
  const auto value = json.find("value");
  if (value == json.end())
    return {std::nullopt, "keyNotFound: no value associated with key \"value\""};
  JsonRecordReader inner(*value);
  message.value.company = inner.string("company");
  message.value.guest = inner.boolean("guest");
  message.value.message = inner.string("message");
  message.value.mid = inner.string("mid");
  message.value.name = inner.string("name");
  message.value.sender_id = inner.string("sender_id");
  message.value.timestamp = inner.integer("ts");
  message.value.type = inner.string("type");
  if (!inner.ok())
    return {std::nullopt, *inner.error() + " (in \"value\")"};
  return {message, {}};
}

DecodeResult<ChatMessage> ChatMessage::fromPublishedEvent(std::string_view data) {
  // Checked as the socket checks every event it parses: nesting within the bound, JSON, a list that starts
  // with the event's name.
  const auto event = parseBoundedJSON<nlohmann::json>(data);
  if (event.is_discarded())
    return {std::nullopt, "malformed event: invalid JSON or nested too deeply"};
  if (!event.is_array() || event.empty() || !(event[0].is_string() || event[0].is_number()))
    return {std::nullopt, "malformed event: no list that starts with its name"};
  // The name, the channel's, then the message map.
  if (event.size() < 3 || !event[2].is_object())
    return {std::nullopt, "typeMismatch: the published item is no dictionary"};
  return fromJSON(event[2]);
}

nlohmann::json ChatMessage::toJSON() const {
  return nlohmann::json{{"ts", timestamp},
                        {"value",
                         {{"company", value.company},
                          {"guest", value.guest},
                          {"message", value.message},
                          {"mid", value.mid},
                          {"name", value.name},
                          {"sender_id", value.sender_id},
                          {"ts", value.timestamp},
                          {"type", value.type}}}};
}

}  // namespace orvanta
