// Engine.IO frames and long-polling payloads as a server sends them.
#include "platform/socketio/engine_io_packet.h"
#include "tests/fuzz/fuzz_support.h"

using namespace platform::socketio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto input = orvanta::fuzz::text(data, size);

  if (auto packet = decodeEngineIoPacket(input))
    orvanta::fuzz::check(encodeEngineIoPacket(*packet) == input, "a text frame encodes back to itself");

  // What a payload decodes to encodes to a payload that decodes to the same packets.
  auto payload = decodeEngineIoPayload(input);
  auto again = decodeEngineIoPayload(encodeEngineIoPayload(payload.packets));
  orvanta::fuzz::check(again.packets == payload.packets, "a decoded payload survives encoding");

  if (auto bytes = base64Decode(input))
    orvanta::fuzz::check(base64Decode(base64Encode(*bytes)) == bytes, "decoded Base64 survives encoding");
  return 0;
}
