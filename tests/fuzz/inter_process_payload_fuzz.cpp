// The payload of a message from another process: arbitrary D-Bus values are written into a real sd-bus
// message, read back by the bus layer's reader and handed to the payload decoder and the log printer. The
// input bytes describe the values (a type byte, then its contents), so every shape of body can be reached,
// including deep nesting and every basic type.
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/ipc/inter_process_payload.h"
#include "platform/ipc/bus_value.h"
#include "platform/ipc/sdbus_values.h"
#include "tests/fuzz/fuzz_bytes.h"

using platform::ipc::BusValue;

namespace {

using Bytes = orvanta::fuzz::FuzzedBytes;

BusValue makeValue(Bytes& in, int depth) {
  int kind = in.byte() % (depth >= 8 ? 12 : 17);
  switch (kind) {
    case 0:
      return BusValue::boolean(in.byte() & 1);
    case 1:
      return BusValue::byte(in.byte());
    case 2:
      return BusValue::int16(in.number<std::int16_t>());
    case 3:
      return BusValue::uint16(in.number<std::uint16_t>());
    case 4:
      return BusValue::int32(in.number<std::int32_t>());
    case 5:
      return BusValue::uint32(in.number<std::uint32_t>());
    case 6:
      return BusValue::int64(in.number<std::int64_t>());
    case 7:
      return BusValue::uint64(in.number<std::uint64_t>());
    case 8:
      return BusValue::real(in.number<double>());
    case 9:
      return BusValue::string(in.text());
    case 10:
      return BusValue::objectPath(in.byte() & 1 ? "/" + in.text() : in.text());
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
      return BusValue::array(signature, std::move(elements));
    }
    case 14: {
      std::vector<BusValue> members;
      std::size_t count = 1 + in.byte() % 3;
      for (std::size_t i = 0; i < count && !in.empty(); ++i)
        members.push_back(makeValue(in, depth + 1));
      return BusValue::structure(std::move(members));
    }
    default: {  // "a{sv}", the payload's own shape, with keys that may repeat
      std::vector<std::pair<std::string, BusValue>> entries;
      std::size_t count = in.byte() % 6;
      for (std::size_t i = 0; i < count && !in.empty(); ++i) {
        std::string key = in.byte() & 1 ? "sessionCode" : in.text();
        entries.emplace_back(std::move(key), makeValue(in, depth + 1));
      }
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  std::vector<BusValue> values;
  std::size_t count = in.byte() % 4;
  for (std::size_t i = 0; i < count && !in.empty(); ++i)
    values.push_back(makeValue(in, 0));

  sd_bus_message* message = nullptr;
  if (sd_bus_message_new_signal(messageFactory(), &message, "/com/orvanta/support/ipc",
                                "com.orvanta.support.ipc", "sessionStateResponse") < 0)
    std::abort();
  if (platform::ipc::sdbus::appendValues(message, values) && sd_bus_message_seal(message, 1, 0) >= 0 &&
      sd_bus_message_rewind(message, 1) >= 0) {
    auto body = platform::ipc::sdbus::readValues(message);
    if (!body)
      std::abort();  // a body sd-bus accepted must read back
    const std::vector<BusValue>& read = *body;
    if (read.size() != values.size())
      std::abort();
    auto decoded = orvanta::decodeInterProcessPayload(read);
    if (decoded.payload) {
      // The session code never reaches the printed form, whatever else the payload holds.
      std::string printed = orvanta::describeInterProcessPayload(*decoded.payload);
      if (printed.find("\"sessionCode\": \"") != std::string::npos ||
          printed.find("\"sessioncode\": \"") != std::string::npos)
        std::abort();
    } else if (decoded.error.empty()) {
      std::abort();  // a refusal always says why
    }
  }
  sd_bus_message_unref(message);
  return 0;
}
