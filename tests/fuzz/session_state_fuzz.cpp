// The support client's "sessionStateResponse" payload as the agent receives it after the bus layer: keys from
// the report's own names (and a few others), each with a value of any of the three payload types. The decoder
// must answer a report or nothing, and a report's text form must be built without fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "agent/service/tarsel_client_model.h"
#include "tests/fuzz/fuzz_bytes.h"

namespace {

constexpr const char* kKeys[] = {"notstarted", "streaming", "paused", "initiating", "awaitsConsent",
                                 "failedtostart", "failedtoinititate", "stopped", "sessioncode", "other"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvanta::fuzz::FuzzedBytes in(data, size);
  orvanta::InterProcessPayload payload;
  while (!in.empty()) {
    const std::string key = kKeys[in.byte() % (sizeof kKeys / sizeof kKeys[0])];
    switch (in.byte() % 3) {
      case 0:
        payload[key] = (in.byte() & 1) != 0;
        break;
      case 1:
        payload[key] = in.number<std::int64_t>();
        break;
      default:
        payload[key] = in.text();
        break;
    }
  }
  auto state = tarsel::SupportAppState::decode(payload);
  if (state) {
    const std::string text = state->description();
    if (state->supportSessionCode && text.find(*state->supportSessionCode) == std::string::npos)
      std::abort();
  }
  return 0;
}
