// The "streamsettings" channel's handlers with what the server sends while the stream runs: a published
// request changes at most one thing (the shown display, the frame rate or the transport), and the
// subscription's answer decides the transport at most once.
#include <chrono>
#include <memory>
#include <string>

#include "base/manual_scheduler.h"
#include "client/framework/screens/fake_ov_screen_platform.h"
#include "client/transport/channels/stream_settings_channel.h"
#include "client/transport/channels/stream_settings_delegate.h"
#include "tests/fuzz/channel_fuzz.h"

namespace {

class CountingStream final : public orvanta::StreamSettingsDelegate {
 public:
  void didChangeScreenSelection(uint32_t) override { ++changes; }
  void didChangeFPS(int64_t) override { ++changes; }
  int changes = 0;
  int transports = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& registry = orvanta::fuzz::channelRegistry();
  // Thumbnails wait for their next turn on this scheduler, let go after each input. No displays: the screen
  // payloads complete at once, without capturing anything.
  static auto* scheduler =
      new std::shared_ptr<orvanta::ManualScheduler>(std::make_shared<orvanta::ManualScheduler>());
  static orvanta::test::FakeOVScreenPlatform screens;
  auto& channel = orvanta::fuzz::sharedChannel<orvanta::StreamSettingsChannel>();
  auto& seen = orvanta::fuzz::sharedDelegate<CountingStream>(channel, [&](auto& c, auto delegate) {
    c.setDelegate(delegate);
    c.setScheduler(*scheduler);
    c.setWebrtcEligibleSink([counted = delegate.get()](auto, auto) { ++counted->transports; });
    registry.models->setStreaming(orvanta::StreamingModel::StreamingState::Kind::active);
  });
  orvanta::fuzz::fuzzChannel(channel, data, size, [&](const std::string& event) {
    if (event == "pub")
      orvanta::fuzz::check(seen.changes + seen.transports <= 1, "a request changes one thing at most");
    else if (event == "subscribe")
      orvanta::fuzz::check(seen.changes == 0 && seen.transports <= 1, "one transport per subscription");
    else
      orvanta::fuzz::check(seen.changes == 0 && seen.transports == 0, "only requests change the stream");
    seen.changes = 0;
    seen.transports = 0;
  });
  (*scheduler)->advance(std::chrono::seconds(60));
  registry.socket->clearEmitted();
  return 0;
}
