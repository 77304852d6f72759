// The "chat" channel's handlers with what the server sends: published messages and the history of a
// subscription. A published item gives the chat loop at most one message and never clears it; a history
// clears the loop's list once, before its messages.
#include <string>

#include "client/transport/channels/chat_channel.h"
#include "client/transport/channels/chat_message.h"
#include "client/transport/channels/chat_service_delegate.h"
#include "tests/fuzz/channel_fuzz.h"

namespace {

class CountingChat final : public orvanta::ChatServiceDelegate {
 public:
  void clear() override {
    ++clears;
    insertedBeforeClear = insertedBeforeClear || inserted > 0;
  }
  void insertAgentMessage(const orvanta::ChatMessage&) override { ++inserted; }
  int clears = 0;
  int inserted = 0;
  bool insertedBeforeClear = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& channel = orvanta::fuzz::sharedChannel<orvanta::ChatChannel>();
  auto& seen = orvanta::fuzz::sharedDelegate<CountingChat>(
      channel, [](auto& c, auto delegate) { c.setChatDelegate(delegate); });
  return orvanta::fuzz::fuzzChannel(channel, data, size, [&](const std::string& event) {
    if (event == "subscribe") {
      orvanta::fuzz::check(seen.clears <= 1 && !seen.insertedBeforeClear, "a history is cleared once, first");
      orvanta::fuzz::check(seen.inserted == 0 || seen.clears == 1, "a history's messages follow a clear");
    } else {
      orvanta::fuzz::check(seen.clears == 0 && seen.inserted <= 1, "an event gives at most one message");
    }
    seen = CountingChat();
  });
}
