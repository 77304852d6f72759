// Feeds arbitrary bytes as the records of the "chat", "chat_info" and "whiteboard" channels: decoding must
// never crash, and whatever decodes must survive encoding and decoding again (a chat-info time comes back as
// its whole seconds).
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "client/transport/channels/chat_info.h"
#include "client/transport/channels/chat_message.h"
#include "client/transport/channels/whiteboard_shape_message.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void checkRecord(const nlohmann::json& json) {
  using orvanta::fuzz::check;
  if (auto message = orvanta::ChatMessage::fromJSON(json); message.value) {
    auto again = orvanta::ChatMessage::fromJSON(message.value->toJSON());
    check(again.value && *again.value == *message.value, "chat message round trip");
  } else {
    check(!message.error.empty(), "chat message failure without a description");
  }
  if (auto info = orvanta::ChatInfo::fromJSON(json); info.value) {
    auto again = orvanta::ChatInfo::fromJSON(info.value->toJSON());
    check(again.value.has_value(), "chat info round trip");
    check(std::fabs(again.value->date - std::trunc(info.value->date)) < 1.0 ||
              std::fabs(info.value->date) > 9e15,
          "chat info date");
  }
  if (auto shape = orvanta::WhiteboardShapeMessage::fromJSON(json); shape.value) {
    auto again = orvanta::WhiteboardShapeMessage::fromJSON(shape.value->toJSON());
    check(again.value && again.value->id == shape.value->id && again.value->path == shape.value->path,
          "whiteboard shape round trip");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto json = nlohmann::json::parse(orvanta::fuzz::text(data, size), nullptr, false);
  if (json.is_discarded())
    return 0;
  checkRecord(json);
  // A "sharedData" map or a status map: every member is a record.
  if (json.is_object() || json.is_array()) {
    for (const auto& item : json)
      checkRecord(item);
  }
  return 0;
}
