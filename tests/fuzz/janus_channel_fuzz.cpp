// The "janus" channel's handler with what the server sends: every published event goes to the media
// framework whole, as one message of JSON text; nothing else reaches it.
#include <string>

#include "client/transport/channels/janus_channel.h"
#include "tests/fuzz/channel_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& media = *orvanta::fuzz::channelRegistry().media;
  return orvanta::fuzz::fuzzChannel(
      orvanta::fuzz::sharedChannel<orvanta::JanusChannel>(), data, size, [&](const std::string& event) {
        const auto messages = media.messages();
        media.clearMessages();
        if (event != "pub") {
          orvanta::fuzz::check(messages.empty(), "signalling only from a published event");
          return;
        }
        orvanta::fuzz::check(messages.size() == 1, "a published event is one message");
        const auto back = orvanta::fuzz::ChannelJson::parse(messages[0], nullptr, false);
        // Whatever JSON the server published (an array, or a bare value handed to the handler) goes on as
        // it is: the media framework decides what it means.
        orvanta::fuzz::check(!back.is_discarded(), "the message reads back as JSON");
      });
}
