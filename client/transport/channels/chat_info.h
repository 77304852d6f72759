#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "client/transport/channels/decode_result.h"

namespace orvanta {

// One chat participant's activity as the "chat_info" channel reports it. The two points in time are seconds
// since 1970-01-01 UTC, read from whole milliseconds so that the milliseconds survive.
struct ChatInfo {
  std::string senderId;  // "sender_id"
  std::string type;      // "host" is the user of this client
  std::string name;
  bool guest = false;
  std::string status;            // "active" while the participant types
  double date = 0;               // "ts"
  double activityStartDate = 0;  // "activityStartTs"

  bool operator==(const ChatInfo&) const = default;

  // All seven keys are required, the two times as whole numbers.
  static DecodeResult<ChatInfo> fromJSON(const nlohmann::json& json);
  // Each time as its whole seconds (truncated) times 1000.
  nlohmann::json toJSON() const;
};

}  // namespace orvanta
