#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::ipc {
class BusValue;
}

namespace orvanta {

// A message's payload: text keys to texts, integers and Booleans. A message without payload carries an empty
// one.
using InterProcessValue = std::variant<std::string, std::int64_t, bool>;
using InterProcessPayload = std::map<std::string, InterProcessValue>;

// The payload as it travels: one argument of signature "a{sv}"; integers go as "x".
platform::ipc::BusValue encodeInterProcessPayload(const InterProcessPayload& payload);

struct DecodedInterProcessPayload {
  std::optional<InterProcessPayload> payload;
  std::string error;  // why there is none
};

// Reads a received message's arguments: exactly one "a{sv}" whose values are texts ("s"), integers ("y",
// "n", "q", "i", "u", "x", and "t" within the signed 64-bit range) or Booleans, each key once. Anything else
// gives no payload and says why, naming types only, never values.
DecodedInterProcessPayload decodeInterProcessPayload(const std::vector<platform::ipc::BusValue>& arguments);

// The printed form for logs, with the session code masked wherever it appears ("sessioncode",
// "sessionCode"): ["sessionCode": <masked>, "status": 200, "streaming": true]; an empty payload prints "[:]".
std::string describeInterProcessPayload(const InterProcessPayload& payload);

}  // namespace orvanta
