// Socket.IO text frames as a server sends them, with their binary attachments. The input is the text frame;
// a binary packet gets as many small attachments as it announces (at most 8), so placeholders are resolved.
// A frame read only up to its first argument (as the network thread routes events it leaves unparsed) must
// route and decode exactly as the whole frame does.
#include <algorithm>

#include "platform/socketio/socket_io_packet.h"
#include "tests/fuzz/fuzz_support.h"

using namespace platform::socketio;

namespace {

// An object that stands for an attachment: exactly "_placeholder": true and an integer "num".
bool holdsPlaceholder(const Json& value) {
  if (value.is_object() && value.size() == 2 && value.contains("_placeholder") && value.contains("num") &&
      value["_placeholder"].is_boolean() && value["_placeholder"].get<bool>() &&
      value["num"].is_number_integer())
    return true;
  if (value.is_array() || value.is_object())
    for (const auto& item : value)
      if (holdsPlaceholder(item))
        return true;
  return false;
}

void checkPeek(std::string_view text, const orvanta::Expected<DecodedSocketIoHeader>& whole) {
  const auto peek = peekSocketIoEvent(text);
  if (!peek)
    return;
  const auto data = decodeSocketIoEventData(peek->data);
  orvanta::fuzz::check(data.has_value() == whole.has_value(),
                       "a peeked event decodes when the whole frame does");
  if (!whole || !data)
    return;
  const auto& packet = whole->packet;
  orvanta::fuzz::check(packet.type == SocketIoPacketType::event && packet.nsp == peek->nsp && packet.id == peek->id,
                       "a peeked event has the frame's header");
  const Json& items = *packet.data;
  orvanta::fuzz::check(items.size() >= 2 && items[0] == peek->event && items[1] == peek->first,
                       "a peeked event has the frame's name and first argument");
  Json arguments = items;
  arguments.erase(arguments.begin());
  orvanta::fuzz::check(arguments == *data, "a peeked event's data gives the frame's arguments");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = orvanta::fuzz::text(data, size);
  auto decoded = decodeSocketIoPacket(text);
  checkPeek(text, decoded);
  if (!decoded)
    return 0;
  const int attachments = std::min(decoded->attachments, 8);
  SocketIoBinaryAssembler assembler;
  auto outcome = assembler.start(*std::move(decoded));
  for (int i = 0; i < attachments && outcome == SocketIoBinaryAssembler::Outcome::needMore; ++i)
    outcome = assembler.add(Bytes(static_cast<size_t>(i), static_cast<uint8_t>(i)));
  if (outcome != SocketIoBinaryAssembler::Outcome::complete)
    return 0;
  auto packet = assembler.takePacket();
  // A binary packet is delivered only with every placeholder replaced by its bytes.
  if (packet.type == SocketIoPacketType::binaryEvent || packet.type == SocketIoPacketType::binaryAck)
    orvanta::fuzz::check(!packet.data || !holdsPlaceholder(*packet.data),
                         "a delivered binary packet holds no placeholder");
  // A received packet may be answered or passed on: encoding it must work too.
  auto encoded = encodeSocketIoPacket(std::move(packet));
  orvanta::fuzz::check(!encoded.text.empty(), "an encoded packet has a text frame");
  return 0;
}
