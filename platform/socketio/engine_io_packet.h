#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::socketio {

// Packet types of the Engine.IO protocol, version 4.
enum class EngineIoPacketType : int {
  open = 0,
  close = 1,
  ping = 2,
  pong = 3,
  message = 4,
  upgrade = 5,
  noop = 6
};

struct EngineIoPacket {
  EngineIoPacketType type = EngineIoPacketType::message;
  bool binary = false;  // a binary message: `data` holds raw bytes
  std::string data;

  bool operator==(const EngineIoPacket&) const = default;
};

// Text form of one packet for a WebSocket text frame (binary messages go out as binary frames instead).
std::string encodeEngineIoPacket(const EngineIoPacket& packet);

// A long-polling payload: packets separated by the record separator, binary ones as "b" + Base64.
std::string encodeEngineIoPayload(const std::vector<EngineIoPacket>& packets);

// Decodes one text frame of the WebSocket transport. Empty on an unknown type.
std::optional<EngineIoPacket> decodeEngineIoPacket(std::string_view text);

struct EngineIoPayloadResult {
  std::vector<EngineIoPacket> packets;
  std::vector<std::string> errors;  // one text per packet that was dropped
};

// Decodes a long-polling payload; a bad packet is reported and skipped, the others are kept.
EngineIoPayloadResult decodeEngineIoPayload(std::string_view payload);

// The Engine.IO forms of the one Base64 codec (base/base64.h), on byte strings.
std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace platform::socketio
