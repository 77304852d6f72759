// The "files" channel's handlers with what the server sends: a published list and the list of a
// subscription. A published list is only ever added; a subscription's list replaces what the loop had, so it
// clears first; no list holds more files than the server named values.
#include <cstddef>
#include <string>
#include <vector>

#include "client/filetransfer/events/file_transfer_item.h"
#include "client/transport/channels/file_transfer_channel.h"
#include "client/transport/channels/file_transfer_channel_delegate.h"
#include "tests/fuzz/channel_fuzz.h"

namespace {

class CountingFiles final : public orvanta::FileTransferChannelDelegate {
 public:
  void clearServerFileList() override { ++clears; }
  void initiateServerFileList(const std::vector<orvanta::FileTransferItem>& items) override {
    ++initiated;
    files += items.size();
  }
  void insertServerFileList(const std::vector<orvanta::FileTransferItem>& items) override {
    ++inserted;
    files += items.size();
  }
  int clears = 0;
  int initiated = 0;
  int inserted = 0;
  std::size_t files = 0;
};

// How many values the input holds in all: no list made of it can be longer.
std::size_t valuesIn(const orvanta::fuzz::ChannelJson& value) {
  std::size_t count = 1;
  if (value.is_object() || value.is_array())
    for (const auto& item : value)
      count += valuesIn(item);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& channel = orvanta::fuzz::sharedChannel<orvanta::FileTransferChannel>();
  auto& seen = orvanta::fuzz::sharedDelegate<CountingFiles>(
      channel, [](auto& c, auto delegate) { c.setFileTransferDelegate(delegate); });
  const std::size_t bound = valuesIn(orvanta::fuzz::channelInput(data, size));
  return orvanta::fuzz::fuzzChannel(channel, data, size, [&](const std::string& event) {
    if (event == "subscribe") {
      orvanta::fuzz::check(seen.inserted == 0 && seen.initiated <= 1 && seen.clears <= 1,
                           "one list, replaced");
      orvanta::fuzz::check(seen.initiated == 0 || seen.clears == 1, "a replacing list clears first");
    } else {
      orvanta::fuzz::check(seen.clears == 0 && seen.initiated == 0 && seen.inserted <= 1,
                           "an event adds at most one list");
    }
    orvanta::fuzz::check(seen.files <= bound, "more files than the server named");
    seen = CountingFiles();
  });
}
