#include "platform/socketio/engine_io_packet.h"

#include "base/base64.h"

namespace platform::socketio {
namespace {

constexpr char kRecordSeparator = '\x1e';

}  // namespace

std::string base64Encode(std::string_view bytes) {
  return orvanta::base64Encode(bytes);
}

std::optional<std::string> base64Decode(std::string_view text) {
  auto bytes = orvanta::base64Decode(text);
  if (!bytes)
    return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::string encodeEngineIoPacket(const EngineIoPacket& packet) {
  std::string out;
  out.reserve(packet.data.size() + 1);
  out += static_cast<char>('0' + static_cast<int>(packet.type));
  out += packet.data;
  return out;
}

std::string encodeEngineIoPayload(const std::vector<EngineIoPacket>& packets) {
  std::string out;
  for (size_t i = 0; i < packets.size(); ++i) {
    if (i > 0)
      out += kRecordSeparator;
    if (packets[i].binary) {
      out += 'b';
      out += base64Encode(packets[i].data);
    } else {
      out += encodeEngineIoPacket(packets[i]);
    }
  }
  return out;
}

std::optional<EngineIoPacket> decodeEngineIoPacket(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '6')
    return std::nullopt;
  return EngineIoPacket{static_cast<EngineIoPacketType>(text[0] - '0'), false, std::string(text.substr(1))};
}

EngineIoPayloadResult decodeEngineIoPayload(std::string_view payload) {
  EngineIoPayloadResult result;
  size_t start = 0;
  while (start <= payload.size()) {
    size_t end = payload.find(kRecordSeparator, start);
    if (end == std::string_view::npos)
      end = payload.size();
    const std::string_view part = payload.substr(start, end - start);
    if (!part.empty() && part[0] == 'b') {
      if (auto bytes = base64Decode(part.substr(1)))
        result.packets.push_back({EngineIoPacketType::message, true, std::move(*bytes)});
      else
        result.errors.push_back("invalid Base64 in binary packet");
    } else if (auto packet = decodeEngineIoPacket(part)) {
      result.packets.push_back(std::move(*packet));
    } else {
      result.errors.push_back("unknown Engine.IO packet '" + std::string(part.substr(0, 16)) + "'");
    }
    start = end + 1;
  }
  return result;
}

}  // namespace platform::socketio
