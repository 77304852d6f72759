// The "whiteboard" channel's handlers with what the server sends: a published shape reaches the whiteboard at
// most once per event, a removal names at most one shape, and neither comes from the other's event.
#include <string>

#include "client/transport/channels/whiteboard_channel.h"
#include "client/transport/channels/whiteboard_channel_delegate.h"
#include "client/transport/channels/whiteboard_shape_message.h"
#include "tests/fuzz/channel_fuzz.h"

namespace {

class CountingWhiteboard final : public orvanta::WhiteboardChannelDelegate {
 public:
  void didReceiveShapes(const orvanta::WhiteboardShapeMessage&) override { ++shapes; }
  void didRemoveShape(const std::string&) override { ++removals; }
  int shapes = 0;
  int removals = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& channel = orvanta::fuzz::sharedChannel<orvanta::WhiteboardChannel>();
  auto& seen = orvanta::fuzz::sharedDelegate<CountingWhiteboard>(
      channel, [](auto& c, auto delegate) { c.setDelegate(delegate); });
  return orvanta::fuzz::fuzzChannel(channel, data, size, [&](const std::string& event) {
    orvanta::fuzz::check(seen.shapes <= (event == "pub" ? 1 : 0), "shapes only from a published item");
    orvanta::fuzz::check(seen.removals <= (event == "removed" ? 1 : 0), "removals only from a removal");
    seen = CountingWhiteboard();
  });
}
