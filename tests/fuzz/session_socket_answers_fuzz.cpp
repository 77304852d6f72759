// Feeds arbitrary JSON, as the session server could send it, to the decoders of the session socket: the join
// answer of both platforms (with and without the join time-out rule), the routing of a channel event to its
// channel, and the masking of tokens for the log. Input: the items of one event or acknowledgement.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/bounded_json.h"
#include "client/transport/channels/channel_routing.h"
#include "client/transport/socket_log_mask.h"
#include "client/transport/socket_platform_behavior.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using orvanta::SocketDisconnectReason;
using Json = platform::socketio::Json;

// Counts the outcomes of one answer: each answer must have exactly one.
class CountingDelegate final : public orvanta::SocketPlatformBehaviorDelegate {
 public:
  void handleJoined(const Json&) override { ++outcomes; }
  void failConnection(SocketDisconnectReason) override { ++outcomes; }
  void forceEndSession(const std::string&) override { ++outcomes; }
  void beginLiveKnockWait() override { ++outcomes; }
  void liveEntryGranted() override {}
  void liveEntryDenied() override {}
  bool waitingForLiveKnockPermission() const override { return false; }
  int outcomes = 0;
};

class NamedChannel final : public orvanta::Channel {
 public:
  using Channel::Channel;
};

const std::vector<std::shared_ptr<orvanta::Channel>>& channels() {
  static const auto all = [] {
    std::vector<std::shared_ptr<orvanta::Channel>> list;
    for (std::size_t i = 0; i < orvanta::kChannelNameCount; ++i)
      list.push_back(std::make_shared<NamedChannel>(static_cast<orvanta::ChannelName>(i),
                                                    std::weak_ptr<orvanta::ServiceProvider>()));
    return list;
  }();
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvanta::fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Json value = orvanta::parseBoundedJSON<Json>(orvanta::fuzz::text(data, size));
  if (value.is_discarded())
    return 0;
  orvanta::SocketConnectionParams params;
  for (const auto platform : {orvanta::SessionPlatform::remoteSupport, orvanta::SessionPlatform::live}) {
    for (const bool resetOnTimeout : {false, true}) {
      CountingDelegate delegate;
      orvanta::SocketPlatformBehavior::of(platform).handleChildConnectResponse(value, params, resetOnTimeout,
                                                                               delegate);
      orvanta::fuzz::check(delegate.outcomes == 1, "a join answer has exactly one outcome");
    }
  }
  if (auto channel = orvanta::channelForEvent(channels(), value)) {
    orvanta::fuzz::check(value[0].is_string() && value[0].get<std::string>() == channel->wireName(),
                         "an event reaches the channel it names");
  }
  (void)orvanta::maskedForLog(value);
  return 0;
}
