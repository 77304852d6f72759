// Socket.IO text frames as a server sends them, with their binary attachments. The input is the text frame;
// a binary packet gets as many small attachments as it announces (at most 8), so placeholders are resolved.
#include <algorithm>

#include "platform/socketio/socket_io_packet.h"
#include "tests/fuzz/fuzz_support.h"

using namespace platform::socketio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto decoded = decodeSocketIoPacket(orvanta::fuzz::text(data, size));
  if (!decoded.header)
    return 0;
  const int attachments = std::min(decoded.header->attachments, 8);
  SocketIoBinaryAssembler assembler;
  auto outcome = assembler.start(std::move(*decoded.header));
  for (int i = 0; i < attachments && outcome == SocketIoBinaryAssembler::Outcome::needMore; ++i)
    outcome = assembler.add(Bytes(static_cast<size_t>(i), static_cast<uint8_t>(i)));
  if (outcome != SocketIoBinaryAssembler::Outcome::complete)
    return 0;
  // A received packet may be answered or passed on: encoding it must work too.
  auto encoded = encodeSocketIoPacket(assembler.takePacket());
  orvanta::fuzz::check(!encoded.text.empty(), "an encoded packet has a text frame");
  return 0;
}
