// Feeds arbitrary JSON, as the session server could send it, to the decoders of the session channels: viewer
// items, subscription answers and "pub"/"removed" items of the viewers channel, connection pings, the stream
// settings requests, and (as text) the media framework's outgoing signalling. The viewers and connections
// channels also handle the input as each of their events, with delegates that only count.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/bounded_json.h"
#include "client/transport/channel_test_registry.h"
#include "client/transport/channels/connections_channel.h"
#include "client/transport/channels/janus_channel.h"
#include "client/transport/channels/stream_settings_channel.h"
#include "client/transport/channels/viewers_channel.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using Json = platform::socketio::Json;

class CountingViewers final : public orvanta::ViewersChannelDelegate {
 public:
  void didRequestUpdateViewers(std::vector<orvanta::Viewer> viewers) override { count += viewers.size(); }
  void didRequestAddViewer(orvanta::Viewer) override { ++count; }
  void didRequestRemoveViewer(std::string) override { ++count; }
  std::size_t count = 0;
};

class OneViewer final : public orvanta::ConnectionChannelDelegate {
 public:
  void modifyViewers(
      const std::function<void(std::unordered_map<std::string, orvanta::Viewer>&)>& change) override {
    std::unordered_map<std::string, orvanta::Viewer> viewers{{"c1", orvanta::Viewer{"Ann", "c1", 0, {}}}};
    change(viewers);
    orvanta::fuzz::check(viewers.size() == 1 && viewers["c1"].name == "Ann", "a ping changes only a latency");
  }
};

// Built once and kept for the whole run (the registry's threads end with the process).
struct Channels {
  orvanta::test::ChannelTestRegistry* registry = new orvanta::test::ChannelTestRegistry();
  std::shared_ptr<orvanta::ViewersChannel> viewers = registry->make<orvanta::ViewersChannel>();
  std::shared_ptr<orvanta::ConnectionsChannel> connections = registry->make<orvanta::ConnectionsChannel>();
  std::shared_ptr<CountingViewers> viewersDelegate = std::make_shared<CountingViewers>();
  std::shared_ptr<OneViewer> connectionsDelegate = std::make_shared<OneViewer>();
  Channels() {
    viewers->setDelegate(viewersDelegate);
    connections->setDelegate(connectionsDelegate);
  }
};

Channels& channels() {
  static Channels* all = new Channels();
  return *all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvanta::fuzz::initialize();
  (void)channels();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(orvanta::fuzz::text(data, size));
  if (auto decoded = orvanta::JanusChannel::decodeOutbound(text); decoded.message)
    orvanta::fuzz::check(decoded.message->list.is_array() && decoded.error.empty(),
                         "an outbound message is a channel and a list");

  const Json value = orvanta::parseBoundedJSON<Json>(text);
  if (value.is_discarded())
    return 0;
  if (auto viewer = orvanta::ViewersChannel::parseViewer(value))
    orvanta::fuzz::check(viewer->latency == 0, "a listed viewer has no latency yet");
  (void)orvanta::ViewersChannel::viewersFromSubscription(value);
  (void)orvanta::ViewersChannel::viewersFromPub(value);
  (void)orvanta::ViewersChannel::removedViewerId(value);
  if (auto ping = orvanta::ConnectionsChannel::pingFromPub(value))
    orvanta::fuzz::check(value.back() == ping->connectionId, "a ping names its connection last");
  const auto request = orvanta::StreamSettingsRequest::fromPub(value);
  if (request.kind == orvanta::StreamSettingsRequest::Kind::selectDisplay)
    orvanta::fuzz::check(value[1]["value"].is_number(), "a display comes from a number");

  auto& all = channels();
  all.viewers->handleSubscribeAck(value);
  for (const char* event : {"pub", "removed", "add"}) {
    all.viewers->handleEvent(event, value, {});
    all.connections->handleEvent(event, value, {});
  }
  return 0;
}
