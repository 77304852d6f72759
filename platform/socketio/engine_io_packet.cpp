#include "platform/socketio/engine_io_packet.h"

#include <array>

namespace platform::socketio {
namespace {

constexpr char kRecordSeparator = '\x1e';
constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  if (i + 1 == bytes.size()) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  static const std::array<int8_t, 256> table = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    for (size_t i = 0; i < kBase64Alphabet.size(); ++i)
      t[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<int8_t>(i);
    return t;
  }();
  if (text.size() % 4 != 0)
    return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    int values[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        values[k] = 0;
        ++padding;
        continue;
      }
      if (padding > 0)
        return std::nullopt;
      values[k] = table[static_cast<uint8_t>(c)];
      if (values[k] < 0)
        return std::nullopt;
    }
    uint32_t v = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
    out += static_cast<char>((v >> 16) & 0xff);
    if (padding < 2)
      out += static_cast<char>((v >> 8) & 0xff);
    if (padding < 1)
      out += static_cast<char>(v & 0xff);
  }
  return out;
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
