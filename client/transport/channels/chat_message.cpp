#include "client/transport/channels/chat_message.h"

#include "client/transport/channels/json_record_reader.h"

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
