// Calls of the recorder's interface and the chunks it hands to a client, as they come off the bus: arbitrary
// D-Bus values (described by the input bytes: a type byte, then its contents) are written into a real sd-bus
// message, read back by the bus layer's reader and decoded as one of the recorder's methods and as a chunk.
// What is accepted must encode and decode again the same way; every refusal says why.
//
// Wiring: orvanta_fuzz(kestrix_call SOURCES kestrix_call_fuzz.cpp DEPS kestrix_protocol)
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ipc/bus_value.h"
#include "platform/ipc/sdbus_values.h"
#include "tests/fuzz/fuzz_bytes.h"
#include "recorder/protocol/kestrix_protocol.h"

using platform::ipc::BusValue;
namespace protocol = kestrix::protocol;

namespace {

using Bytes = orvanta::fuzz::FuzzedBytes;

BusValue makeValue(Bytes& in, int depth) {
  int kind = in.byte() % (depth >= 20 ? 12 : 16);
  switch (kind) {
    case 0:
      return BusValue::boolean(in.byte() & 1);
    case 1:
      return BusValue::byte(in.byte());
    case 2:
      return BusValue::int32(in.number<std::int32_t>());
    case 3:
      return BusValue::uint32(in.number<std::uint32_t>());
    case 4:
      return BusValue::int64(in.number<std::int64_t>());
    case 5:
      return BusValue::uint64(in.number<std::uint64_t>());
    case 6:
      return BusValue::real(in.number<double>());
    case 7:
    case 8:
      return BusValue::string(in.text());
    case 9:
      return BusValue::objectPath("/" + in.text());
    case 10:
      return BusValue::int16(in.number<std::int16_t>());
    case 11:
      return BusValue::signatureText(in.text());
    case 12:
      return BusValue::variant(makeValue(in, depth + 1));
    case 13: {  // an array whose elements take the first element's signature
      std::vector<BusValue> elements;
      std::size_t count = in.byte() % 4;
      for (std::size_t i = 0; i < count && !in.empty(); ++i)
        elements.push_back(makeValue(in, depth + 1));
      std::string signature =
          elements.empty() ? std::string(1, "sbxv"[in.byte() % 4]) : elements[0].signature();
      for (const auto& element : elements)
        if (element.signature() != signature)
          return BusValue::array(signature, {elements[0]});
      return BusValue::array(signature, std::move(elements));
    }
    case 14: {  // a list of chunk dictionaries
      std::vector<BusValue> events;
      std::size_t count = in.byte() % 3;
      for (std::size_t i = 0; i < count && !in.empty(); ++i) {
        std::vector<std::pair<std::string, BusValue>> entries;
        std::size_t keys = in.byte() % 5;
        for (std::size_t k = 0; k < keys && !in.empty(); ++k)
          entries.emplace_back(in.text(), makeValue(in, depth + 1));
        events.push_back(BusValue::stringVariantDictionary(std::move(entries)));
      }
      return BusValue::array("a{sv}", std::move(events));
    }
    default: {
      std::vector<std::pair<std::string, BusValue>> entries;
      std::size_t count = in.byte() % 5;
      for (std::size_t i = 0; i < count && !in.empty(); ++i)
        entries.emplace_back(in.byte() & 1 ? "id" : in.text(), makeValue(in, depth + 1));
      return BusValue::stringVariantDictionary(std::move(entries));
    }
  }
}

// Messages need a started bus object; one on a socket pair never talks to anybody.
sd_bus* messageFactory() {
  static sd_bus* bus = [] {
    sd_bus* made = nullptr;
    int fds[2];
    if (sd_bus_new(&made) < 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0 ||
        sd_bus_set_fd(made, fds[0], fds[0]) < 0 || sd_bus_start(made) < 0)
      std::abort();
    return made;
  }();
  return bus;
}

constexpr std::array<const char*, 11> kMembers = {
    "StartLogging",     "StopLogging",  "SubscribeForNewChunk", "MarkChunkSynced", "Pause",  "Resume",
    "SetSharedDisplay", "ProcessEvent", "LogRemoteCommand",     "NewChunk",        "Unknown"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const std::string member = kMembers[in.byte() % kMembers.size()];
  std::vector<BusValue> values;
  std::size_t count = in.byte() % 7;
  for (std::size_t i = 0; i < count && !in.empty(); ++i)
    values.push_back(makeValue(in, 0));

  sd_bus_message* message = nullptr;
  if (sd_bus_message_new_method_call(messageFactory(), &message, protocol::kServiceName,
                                     protocol::kObjectPath, protocol::kInterface, member.c_str()) < 0)
    std::abort();
  if (platform::ipc::sdbus::appendValues(message, values) && sd_bus_message_seal(message, 1, 0) >= 0 &&
      sd_bus_message_rewind(message, 1) >= 0) {
    auto body = platform::ipc::sdbus::readValues(message);
    if (!body)
      std::abort();
    const std::vector<BusValue>& read = *body;

    std::string why;
    if (auto call = protocol::decodeCall(member, read, why)) {
      auto encoded = protocol::encodeArguments(*call);
      if (platform::ipc::signatureOf(encoded) != platform::ipc::signatureOf(read))
        std::abort();
      std::string again;
      if (!protocol::decodeCall(member, encoded, again))
        std::abort();
    } else if (why.empty()) {
      std::abort();
    }

    why.clear();
    if (auto chunk = protocol::decodeChunk(read, why)) {
      std::string again;
      auto back = protocol::decodeChunk(protocol::encodeChunk(*chunk), again);
      if (!back || back->events.size() != chunk->events.size())
        std::abort();
      for (std::size_t i = 0; i < chunk->events.size(); ++i)
        if (back->events[i].dump() != chunk->events[i].dump())
          std::abort();
    } else if (why.empty()) {
      std::abort();
    }
  }
  sd_bus_message_unref(message);
  return 0;
}
