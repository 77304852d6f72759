// The "host_commands" channel's handlers with what the server sends: no event is answered, and a
// subscription's answer, whatever it holds, is answered with the host time-out once at most.
#include <string>

#include "client/transport/channels/host_commands_channel.h"
#include "tests/fuzz/channel_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& socket = *orvanta::fuzz::channelRegistry().socket;
  return orvanta::fuzz::fuzzChannel(orvanta::fuzz::sharedChannel<orvanta::HostCommandsChannel>(), data, size,
                                    [&](const std::string& event) {
                                      const auto sent = socket.emitted().size();
                                      socket.clearEmitted();
                                      orvanta::fuzz::check(sent <= (event == "subscribe" ? 1u : 0u),
                                                           "only a subscription is answered, once");
                                    });
}
