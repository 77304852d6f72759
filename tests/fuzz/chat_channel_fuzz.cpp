// The "chat" channel's handlers with what the server sends: published messages and the history of a
// subscription. A published item gives the chat loop at most one message and never clears it; a history
// clears the loop's list once, before its messages. A published event the network thread left unparsed
// decodes on the loop exactly as the parsed event does, and whatever the socket would have refused is refused.
#include <optional>
#include <string>

#include "client/transport/channels/chat_channel.h"
#include "client/transport/channels/chat_message.h"
#include "client/transport/channels/chat_service_delegate.h"
#include "platform/socketio/socket_io_packet.h"
#include "tests/fuzz/channel_fuzz.h"

namespace {

class CountingChat final : public orvanta::ChatServiceDelegate {
 public:
  void clear() override {
    ++clears;
    insertedBeforeClear = insertedBeforeClear || inserted > 0;
  }
  void insertAgentMessage(const orvanta::ChatMessage&) override { ++inserted; }
  // As the chat loop does with it.
  void insertPublishedMessage(std::string data) override {
    if (orvanta::ChatMessage::fromPublishedEvent(data).value)
      ++inserted;
  }
  int clears = 0;
  int inserted = 0;
  bool insertedBeforeClear = false;
};

// The message of `data` as the socket and the channel decode a parsed event: the whole frame, then its item.
std::optional<orvanta::ChatMessage> parsedMessage(const std::string& data) {
  auto frame = platform::socketio::decodeSocketIoPacket("2" + data);
  if (!frame)
    return std::nullopt;
  const auto& items = *frame->packet.data;  // the name, the channel, the item
  if (items.size() < 3 || !items[2].is_object())
    return std::nullopt;
  return orvanta::ChatMessage::fromJSON(items[2]).value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& channel = orvanta::fuzz::sharedChannel<orvanta::ChatChannel>();
  auto& seen = orvanta::fuzz::sharedDelegate<CountingChat>(
      channel, [](auto& c, auto delegate) { c.setChatDelegate(delegate); });

  // The input as the text of a published event, and as its item.
  const std::string input(orvanta::fuzz::text(data, size));
  for (const std::string& published : {input, R"(["pub","chat",)" + input + "]"}) {
    orvanta::fuzz::check(orvanta::ChatMessage::fromPublishedEvent(published).value == parsedMessage(published),
                         "a published text decodes as its parsed event");
    channel.unparsedPubEventHandler(published, {});
    orvanta::fuzz::check(seen.clears == 0 && seen.inserted <= 1, "a published text gives at most one message");
    seen = CountingChat();
  }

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
