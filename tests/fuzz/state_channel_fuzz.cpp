// Feeds arbitrary JSON, as the session server could send it, to the "state" channel's decoders: the
// subscription answer (its "sharedData"), the "pub" events and the shared data on its own. Whatever arrives,
// the state loop hears at most one change per message.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/bounded_json.h"
#include "client/transport/channels/state_channel.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using Json = platform::socketio::Json;

class CountingStateLoop final : public orvanta::StateChannelDelegate {
 public:
  void insertFocusOnChat(bool) override { ++calls; }
  void streamPaused() override { ++calls; }
  void streamResumed() override { ++calls; }
  int calls = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvanta::fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Json value = orvanta::parseBoundedJSON<Json>(orvanta::fuzz::text(data, size));
  if (value.is_discarded())
    return 0;
  static std::shared_ptr<orvanta::StateChannel> channel =
      std::make_shared<orvanta::StateChannel>(std::weak_ptr<orvanta::ServiceProvider>());
  static std::shared_ptr<CountingStateLoop> loop = std::make_shared<CountingStateLoop>();
  channel->setStateDelegate(loop);

  loop->calls = 0;
  channel->handleSubscribeAck(value);
  orvanta::fuzz::check(loop->calls <= 1, "one subscription answer, more than one change");
  loop->calls = 0;
  channel->pubEventHandler(value, {});
  orvanta::fuzz::check(loop->calls <= 1, "one event, more than one change");
  loop->calls = 0;
  channel->applySharedData(value);
  orvanta::fuzz::check(loop->calls <= 1, "one shared data, more than one change");
  return 0;
}
