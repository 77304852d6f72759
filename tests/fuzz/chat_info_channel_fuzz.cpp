// The "chat_info" channel's handlers with what the server sends: a published map of the participants' typing
// states gives the chat-info loop one list of at most as many states as the map has entries, or nothing.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "client/transport/channels/chat_info.h"
#include "client/transport/channels/chat_info_channel.h"
#include "client/transport/channels/chat_info_service_delegate.h"
#include "tests/fuzz/channel_fuzz.h"

namespace {

class CountingChatInfo final : public orvanta::ChatInfoServiceDelegate {
 public:
  void updateChatInfo(const std::vector<orvanta::ChatInfo>& list) override {
    ++updates;
    longest = std::max(longest, list.size());
  }
  int updates = 0;
  std::size_t longest = 0;
};

// The most entries any map inside `value` holds.
std::size_t largestMap(const orvanta::fuzz::ChannelJson& value) {
  std::size_t largest = value.is_object() ? value.size() : 0;
  if (value.is_object() || value.is_array())
    for (const auto& item : value)
      largest = std::max(largest, largestMap(item));
  return largest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& channel = orvanta::fuzz::sharedChannel<orvanta::ChatInfoChannel>();
  auto& seen = orvanta::fuzz::sharedDelegate<CountingChatInfo>(
      channel, [](auto& c, auto delegate) { c.setChatInfoDelegate(delegate); });
  const std::size_t bound = largestMap(orvanta::fuzz::channelInput(data, size));
  return orvanta::fuzz::fuzzChannel(channel, data, size, [&](const std::string&) {
    orvanta::fuzz::check(seen.updates <= 1, "one event, at most one list");
    orvanta::fuzz::check(seen.longest <= bound, "more states than participants");
    seen = CountingChatInfo();
  });
}
