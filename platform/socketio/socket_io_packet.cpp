#include "platform/socketio/socket_io_packet.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace platform::socketio {
namespace {

bool hasBinary(const Json& value) {
  if (value.is_binary())
    return true;
  if (value.is_array() || value.is_object()) {
    for (const auto& item : value)
      if (hasBinary(item))
        return true;
  }
  return false;
}

// Moves every binary value out of `value` into `buffers`, in place, leaving a placeholder where it was; the
// bytes themselves are moved, never copied.
void deconstruct(Json& value, std::vector<Bytes>& buffers) {
  if (value.is_binary()) {
    buffers.push_back(std::move(static_cast<Bytes&>(value.get_binary())));
    Json placeholder = Json::object();
    placeholder["_placeholder"] = true;
    placeholder["num"] = buffers.size() - 1;
    value = std::move(placeholder);
    return;
  }
  if (value.is_array() || value.is_object()) {
    for (auto& item : value)
      deconstruct(item, buffers);
  }
}

bool isPlaceholder(const Json& value) {
  if (!value.is_object() || value.size() != 2)
    return false;
  auto flag = value.find("_placeholder");
  auto num = value.find("num");
  return flag != value.end() && flag->is_boolean() && flag->get<bool>() && num != value.end() &&
         num->is_number_integer();
}

bool validData(SocketIoPacketType type, const std::optional<Json>& data) {
  switch (type) {
    case SocketIoPacketType::connect:
      return !data || data->is_object();
    case SocketIoPacketType::disconnect:
      return !data;
    case SocketIoPacketType::connectError:
      return data && (data->is_object() || data->is_string());
    case SocketIoPacketType::event:
    case SocketIoPacketType::binaryEvent:
      return data && data->is_array() && !data->empty() && ((*data)[0].is_string() || (*data)[0].is_number());
    case SocketIoPacketType::ack:
    case SocketIoPacketType::binaryAck:
      return data && data->is_array();
  }
  return false;
}

orvanta::Error failure(std::string error) {
  return {std::move(error)};
}

// How deeply arrays and objects nest in JSON text, without parsing it; stops counting once past `limit`.
// Brackets inside strings do not count.
int jsonNesting(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit)
        return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// The JSON data of a frame, checked for its nesting and as JSON; the caller checks its shape.
orvanta::Expected<Json> decodeData(std::string_view text) {
  // Every walk over the data (placeholders, handlers, logging) recurses; a bound keeps a hostile frame from
  // exhausting the stack.
  if (jsonNesting(text, kMaxSocketIoNesting) > kMaxSocketIoNesting)
    return failure("payload nests deeper than " + std::to_string(kMaxSocketIoNesting) + " levels");
  Json data = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (data.is_discarded())
    return failure("invalid JSON payload");
  return data;
}

std::string misfit(SocketIoPacketType type) {
  return "payload does not fit packet type " + std::to_string(static_cast<int>(type));
}

bool isJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void skipJsonSpace(std::string_view text, size_t& pos) {
  while (pos < text.size() && isJsonSpace(text[pos]))
    ++pos;
}

// A JSON text at `pos` that holds no escape and no control character, so that its bytes are its value; moves
// `pos` past it. None for anything else.
std::optional<std::string_view> plainJsonText(std::string_view text, size_t& pos) {
  if (pos >= text.size() || text[pos] != '"')
    return std::nullopt;
  const size_t start = pos + 1;
  for (size_t i = start; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"') {
      pos = i + 1;
      return text.substr(start, i - start);
    }
    if (c == '\\' || c < 0x20)
      return std::nullopt;
  }
  return std::nullopt;
}

// Reads the acknowledgement id (digits) at `pos`, if any, and moves past it. False for digits that are no id.
bool readAckId(std::string_view text, size_t& pos, std::optional<int64_t>& id) {
  const size_t start = pos;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
    ++pos;
  if (pos == start)
    return true;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data() + start, text.data() + pos, value);
  if (ec != std::errc() || end != text.data() + pos)
    return false;
  id = value;
  return true;
}

}  // namespace

EncodedSocketIoPacket encodeSocketIoPacket(const SocketIoPacket& packet) {
  return encodeSocketIoPacket(SocketIoPacket(packet));
}

EncodedSocketIoPacket encodeSocketIoPacket(SocketIoPacket&& packet) {
  EncodedSocketIoPacket out;
  SocketIoPacketType type = packet.type;
  std::optional<Json>& data = packet.data;
  if (data && hasBinary(*data)) {
    if (type == SocketIoPacketType::event)
      type = SocketIoPacketType::binaryEvent;
    else if (type == SocketIoPacketType::ack)
      type = SocketIoPacketType::binaryAck;
    deconstruct(*data, out.attachments);
  } else if (type == SocketIoPacketType::binaryEvent) {
    type = SocketIoPacketType::event;
  } else if (type == SocketIoPacketType::binaryAck) {
    type = SocketIoPacketType::ack;
  }

  out.text += static_cast<char>('0' + static_cast<int>(type));
  if (type == SocketIoPacketType::binaryEvent || type == SocketIoPacketType::binaryAck) {
    out.text += std::to_string(out.attachments.size());
    out.text += '-';
  }
  if (!packet.nsp.empty() && packet.nsp != "/") {
    out.text += packet.nsp;
    out.text += ',';
  }
  if (packet.id)
    out.text += std::to_string(*packet.id);
  if (data)
    out.text += data->dump(-1, ' ', false, Json::error_handler_t::replace);
  return out;
}

orvanta::Expected<DecodedSocketIoHeader> decodeSocketIoPacket(std::string_view text) {
  if (text.empty())
    return failure("empty packet");
  const char typeChar = text[0];
  if (typeChar < '0' || typeChar > '6')
    return failure(std::string("unknown packet type '") + typeChar + "'");
  DecodedSocketIoHeader header;
  header.packet.type = static_cast<SocketIoPacketType>(typeChar - '0');
  size_t pos = 1;

  const bool binary = header.packet.type == SocketIoPacketType::binaryEvent ||
                      header.packet.type == SocketIoPacketType::binaryAck;
  if (binary) {
    const size_t dash = text.find('-', pos);
    if (dash == std::string_view::npos || dash == pos)
      return failure("binary packet without attachment count");
    int count = 0;
    auto [end, ec] = std::from_chars(text.data() + pos, text.data() + dash, count);
    if (ec != std::errc() || end != text.data() + dash || count < 0 || count > 10000)
      return failure("bad attachment count '" + std::string(text.substr(pos, dash - pos)) + "'");
    header.attachments = count;
    pos = dash + 1;
  }

  if (pos < text.size() && text[pos] == '/') {
    const size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) {
      header.packet.nsp = std::string(text.substr(pos));
      pos = text.size();
    } else {
      header.packet.nsp = std::string(text.substr(pos, comma - pos));
      pos = comma + 1;
    }
  }

  if (!readAckId(text, pos, header.packet.id))
    return failure("bad acknowledgement id");

  if (pos < text.size()) {
    auto data = decodeData(text.substr(pos));
    if (!data)
      return data.error();
    header.packet.data = *std::move(data);
  }
  if (!validData(header.packet.type, header.packet.data))
    return failure(misfit(header.packet.type));
  return header;
}

// Reads the header as decodeSocketIoPacket does, for the one packet type it takes.
std::optional<SocketIoEventPeek> peekSocketIoEvent(std::string_view text) {
  if (text.empty() || text[0] != '0' + static_cast<int>(SocketIoPacketType::event))
    return std::nullopt;
  SocketIoEventPeek peek;
  size_t pos = 1;
  if (pos < text.size() && text[pos] == '/') {
    const size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos)
      return std::nullopt;  // a namespace and no data
    peek.nsp = std::string(text.substr(pos, comma - pos));
    pos = comma + 1;
  }
  if (!readAckId(text, pos, peek.id))
    return std::nullopt;
  peek.data = text.substr(pos);
  size_t at = pos;
  skipJsonSpace(text, at);
  if (at >= text.size() || text[at] != '[')
    return std::nullopt;
  ++at;
  skipJsonSpace(text, at);
  const auto event = plainJsonText(text, at);
  if (!event)
    return std::nullopt;
  skipJsonSpace(text, at);
  if (at >= text.size() || text[at] != ',')
    return std::nullopt;
  ++at;
  skipJsonSpace(text, at);
  const auto first = plainJsonText(text, at);
  if (!first)
    return std::nullopt;
  peek.event = std::string(*event);
  peek.first = std::string(*first);
  return peek;
}

orvanta::Expected<Json> decodeSocketIoEventData(std::string_view data) {
  auto decoded = decodeData(data);
  if (!decoded)
    return decoded;
  std::optional<Json> items = *std::move(decoded);
  if (!validData(SocketIoPacketType::event, items))
    return failure(misfit(SocketIoPacketType::event));
  items->erase(items->begin());
  return *std::move(items);
}

namespace {

orvanta::Expected<void> reconstruct(Json& data, std::vector<Bytes>& buffers, std::vector<bool>& used) {
  if (isPlaceholder(data)) {
    const auto num = data["num"].get<int64_t>();
    if (num < 0 || static_cast<size_t>(num) >= buffers.size())
      return failure("placeholder " + std::to_string(num) + " has no attachment");
    // The attachment was moved out at its first use; a second placeholder would get empty bytes.
    if (used[static_cast<size_t>(num)])
      return failure("attachment " + std::to_string(num) + " is named by two placeholders");
    used[static_cast<size_t>(num)] = true;
    data = Json::binary(std::move(buffers[static_cast<size_t>(num)]));
    return {};
  }
  if (data.is_array() || data.is_object()) {
    for (auto& item : data)
      if (auto replaced = reconstruct(item, buffers, used); !replaced)
        return replaced;
  }
  return {};
}

}  // namespace

orvanta::Expected<void> reconstructBinary(Json& data, std::vector<Bytes>& buffers) {
  std::vector<bool> used(buffers.size(), false);
  return reconstruct(data, buffers, used);
}

SocketIoBinaryAssembler::Outcome SocketIoBinaryAssembler::start(DecodedSocketIoHeader header) {
  header_ = std::move(header);
  buffers_.clear();
  error_.clear();
  busy_ = true;
  if (header_.attachments == 0)
    return finish();
  return Outcome::needMore;
}

SocketIoBinaryAssembler::Outcome SocketIoBinaryAssembler::add(Bytes attachment) {
  if (!busy_) {
    error_ = "attachment without a binary packet";
    return Outcome::failed;
  }
  buffers_.push_back(std::move(attachment));
  if (static_cast<int>(buffers_.size()) < header_.attachments)
    return Outcome::needMore;
  return finish();
}

SocketIoBinaryAssembler::Outcome SocketIoBinaryAssembler::finish() {
  busy_ = false;
  // Only a binary packet has placeholders to replace: anything else is delivered as it came. One that
  // announces no attachments is still a binary packet, and a placeholder in it names none.
  const bool binary = header_.packet.type == SocketIoPacketType::binaryEvent ||
                      header_.packet.type == SocketIoPacketType::binaryAck;
  if (binary && header_.packet.data) {
    if (auto replaced = reconstructBinary(*header_.packet.data, buffers_); !replaced) {
      error_ = replaced.error().message;
      return Outcome::failed;
    }
  }
  return Outcome::complete;
}

SocketIoPacket SocketIoBinaryAssembler::takePacket() {
  return std::move(header_.packet);
}

}  // namespace platform::socketio
